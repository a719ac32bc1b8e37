#pragma once
// The cells of a markup grid: each one's markup text and its parsed form, the
// column captions and the row captions of the fixed column. Edits repaint at
// once unless a batch is open; the view ends a batch with everythingChanged().

#include "widgets/cell_markup.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

namespace velmar::widgets {

class MarkupGridModel final : public QAbstractTableModel {
  public:
    explicit MarkupGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void resizeRows(int count);
    void resizeColumns(int count);

    // Cells out of range read as empty and are never written.
    bool contains(int row, int col) const;
    QString text(int row, int col) const;
    const CellMarkup& markup(int row, int col) const;
    void setCell(int row, int col, const QString& markup);
    void clearCells();

    QString headerText(int col) const;
    void setHeaderText(int col, const QString& text);
    QString rowHeaderText(int row) const;
    void setRowHeaders(const QStringList& texts);

    // order[i] = the current row that becomes row i; false (nothing moved)
    // unless `order` is a permutation of the rows.
    bool setRowOrder(const std::vector<int>& order);

    void setBatching(bool on) { batching_ = on; }
    void everythingChanged();
    void setEditable(bool on) { editable_ = on; }
    // The tooltip of a column caption; empty: none.
    std::function<QString(int col)> headerHint;
    // The tooltip of a cell; empty: none.
    std::function<QString(int row, int col)> cellHint;

  private:
    struct Cell {
        QString text;
        CellMarkup markup;
    };

    int columns_ = 0;
    std::vector<std::vector<Cell>> rows_;
    QStringList headers_;
    QStringList rowHeaders_;
    bool batching_ = false;
    bool editable_ = false;
};

} // namespace velmar::widgets
