#include "widgets/markup_grid_delegate.h"

#include <QTimer>

#include <algorithm>

namespace velmar::widgets {

namespace {

// Tells when its list closes, whether or not an item was chosen.
class CloseUpCombo final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> onCloseUp;
    void hidePopup() override {
        QComboBox::hidePopup();
        if (onCloseUp) {
            onCloseUp();
        }
    }
};

} // namespace

MarkupGridDelegate::MarkupGridDelegate(QWidget* view, PaintCell paintCell, EditorItems editorItems)
    : QStyledItemDelegate(view), view_(view), paintCell_(std::move(paintCell)),
      editorItems_(std::move(editorItems)) {}

void MarkupGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    paintCell_(painter, option.rect, index.row(), index.column());
}

QWidget* MarkupGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    const auto items = editorItems_(index.row(), index.column());
    if (!items) {
        return nullptr;
    }
    auto* combo = new CloseUpCombo(parent); // owned by the view
    combo->setFont(view_->font());
    combo->addItems(*items);
    const int row = index.row();
    const int col = index.column();
    auto* self = const_cast<MarkupGridDelegate*>(this);
    combo->onCloseUp = [self, combo, row, col] {
        emit self->comboClosedUp(row, col);
        // A list closed without a choice takes the drop-down with it; after a
        // choice `activated` follows the close-up and has closed it already.
        QTimer::singleShot(0, combo, [self, combo] {
            if (self->editor_ == combo) {
                self->closeActiveEditor();
            }
        });
    };
    QObject::connect(combo, &QComboBox::activated, combo, [self, combo, row, col](int i) {
        // The drop-down closes before the owner reacts to the change.
        self->editor_ = nullptr;
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        emit self->comboChanged(row, col, i, combo->itemText(i));
    });
    editor_ = combo;
    QTimer::singleShot(0, combo, [combo] {
        if (combo->isVisible()) {
            combo->showPopup();
        }
    });
    return combo;
}

void MarkupGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString current = index.data(Qt::DisplayRole).toString().trimmed();
        combo->setCurrentIndex(std::max(0, combo->findText(current)));
    }
}

void MarkupGridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // The owner writes the cell from comboChanged.
}

void MarkupGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

void MarkupGridDelegate::closeActiveEditor() {
    if (QComboBox* open = editor_) {
        editor_ = nullptr;
        emit closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

} // namespace velmar::widgets
