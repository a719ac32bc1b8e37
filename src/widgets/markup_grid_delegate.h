#pragma once
// Paints every cell of a markup grid through the grid's own painter function
// (no selection or focus look) and edits a cell with a drop-down of the items
// the grid offers for it. The owner writes the cell itself from comboChanged.

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace velmar::widgets {

class MarkupGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using PaintCell = std::function<void(QPainter*, const QRect&, int row, int col)>;
    // The drop-down items of a cell; none: the cell cannot be edited now.
    using EditorItems = std::function<std::optional<QStringList>(int row, int col)>;

    // `view` gives the drop-down its font.
    MarkupGridDelegate(QWidget* view, PaintCell paintCell, EditorItems editorItems);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QComboBox* activeEditor() const { return editor_.data(); }
    void closeActiveEditor();

  signals:
    void comboChanged(int row, int col, int index, const QString& text);
    void comboClosedUp(int row, int col);

  private:
    QWidget* view_;
    PaintCell paintCell_;
    EditorItems editorItems_;
    mutable QPointer<QComboBox> editor_;
};

} // namespace velmar::widgets
