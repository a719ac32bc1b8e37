/*
 * A table view whose cells hold markup text, drawn by the cell markup layout and paint functions
 * instead of the default item look. The grid owns a model that stores texts and parsed markup, a
 * delegate that paints cells and opens combo editors, and header views that call back into
 * paintHeaderCell and paintRowHeaderCell. Callers shape its look and behaviour through hook
 * functions for alignment, style, border, editor items, sorting and hints. The grid reads each
 * hook when it is used, so a hook may be set after construction. Moves and sorts only hand a new
 * row order to the model, and key handling keeps a current row, reporting activation and edit
 * requests as signals.
 */
#include "widgets/markup_grid.h"

#include "widgets/markup_grid_delegate.h"
#include "widgets/markup_grid_header.h"
#include "widgets/markup_grid_model.h"
#include "widgets/sort_key.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace velmar::widgets {

// The monospace hint and a fixed pixel size keep character cells equal in width for padded text.
QFont gridFont(int pixelSize) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    // Kerning would pull byte-padded columns out of line.
    font.setKerning(false);
    return font;
}

// The delegate and both headers draw through these lambdas, so all painting goes through
// paintCell, paintHeaderCell and paintRowHeaderCell.
MarkupGrid::MarkupGrid(QWidget* parent)
    : QTableView(parent), model_(new MarkupGridModel(this)),
      delegate_(new MarkupGridDelegate(
          this,
          [this](QPainter* painter, const QRect& rect, int row, int col) {
              // No selection or focus look: the cell's own colours only.
              paintCell(painter, rect, row, col);
          },
          [this](int row, int col) { return editorItems(row, col); })),
      header_(new MarkupGridHeader(Qt::Horizontal, this,
                                   [this](QPainter* painter, const QRect& rect, int col) {
                                       paintHeaderCell(painter, rect, col);
                                   })) {
    // The hint lambdas test the hook on every call, so a hook set later takes effect and an unset
    // one gives an empty text.
    model_->cellHint = [this](int row, int col) {
        return cellHintHook ? cellHintHook(row, col) : QString();
    };
    model_->headerHint = [this](int col) {
        return headerHintHook ? headerHintHook(col) : QString();
    };
    connect(delegate_, &MarkupGridDelegate::comboChanged, this, &MarkupGrid::comboChanged);
    connect(delegate_, &MarkupGridDelegate::comboClosedUp, this, &MarkupGrid::comboClosedUp);
    setFont(gridFont());
    setModel(model_);
    setItemDelegate(delegate_);
    setHorizontalHeader(header_);
    setVerticalHeader(new MarkupGridHeader(Qt::Vertical, this,
                                           [this](QPainter* painter, const QRect& rect, int row) {
                                               paintRowHeaderCell(painter, rect, row);
                                           }));
    // Row headers stay hidden until setRowHeaders gives them texts and a width.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(41);
    verticalHeader()->setMinimumSectionSize(1);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setSortIndicatorShown(false);
    header_->setMinimumSectionSize(0);
    header_->setFixedHeight(18);
    header_->setStretchLastSection(false);
    // With no selection and no edit triggers, the only way to open an editor is openEditor, which
    // calls edit() with all triggers.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the grid for the next control; the arrows walk the rows.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setMouseTracking(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(header_, &QHeaderView::sectionClicked, this, &MarkupGrid::onHeaderClicked);
}

MarkupGrid::~MarkupGrid() = default;

// Negative counts become zero.
void MarkupGrid::setColumnCount(int count) {
    model_->resizeColumns(std::max(0, count));
}
int MarkupGrid::columnCount() const {
    return model_->columnCount();
}
void MarkupGrid::setRowCount(int count) {
    model_->resizeRows(std::max(0, count));
}
int MarkupGrid::rowCount() const {
    return model_->rowCount();
}

void MarkupGrid::setColumnWidths(const std::vector<int>& widths) {
    // Widths beyond the column count are ignored; columns without a width keep theirs.
    for (size_t c = 0; c < widths.size() && int(c) < columnCount(); ++c) {
        setColumnWidth(int(c), widths[c]);
    }
}

void MarkupGrid::setDataRowHeight(int height) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void MarkupGrid::setHeaderHeight(int height) {
    header_->setFixedHeight(height);
}

void MarkupGrid::setRowHeaders(const QStringList& texts, int width) {
    verticalHeader()->setFixedWidth(width);
    verticalHeader()->show();
    model_->setRowHeaders(texts);
}

void MarkupGrid::setHeaderText(int col, const QString& text) {
    model_->setHeaderText(col, text);
}

QString MarkupGrid::headerText(int col) const {
    return model_->headerText(col);
}

void MarkupGrid::setCell(int row, int col, const QString& markup) {
    model_->setCell(row, col, markup);
}

QString MarkupGrid::cell(int row, int col) const {
    return model_->text(row, col);
}

const CellMarkup& MarkupGrid::cellMarkup(int row, int col) const {
    return model_->markup(row, col);
}

QString MarkupGrid::cellPlainText(int row, int col) const {
    return cellMarkup(row, col).plainText();
}

void MarkupGrid::clearCells() {
    model_->clearCells();
}

void MarkupGrid::beginUpdate() {
    // Nested calls are counted: only the outermost begin pauses the model's signals and painting.
    // After begin, begin, end, batching is still on; the next end reports one change for
    // everything and repaints.
    if (updateDepth_++ == 0) {
        model_->setBatching(true);
        setUpdatesEnabled(false);
    }
}

void MarkupGrid::endUpdate() {
    // An end without a begin is ignored, so the depth never goes below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        model_->setBatching(false);
        model_->everythingChanged();
        setUpdatesEnabled(true);
        viewport()->update();
        header_->viewport()->update();
    }
}

void MarkupGrid::moveRow(int from, int to) {
    const int n = rowCount();
    // Indexes out of range, or from equal to to, change nothing.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) {
        return;
    }
    // Builds the identity order and moves one entry: with 4 rows, moving 1 to 3 turns [0,1,2,3]
    // into [0,2,3] and then into [0,2,3,1].
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, from);
    model_->setRowOrder(order);
}

void MarkupGrid::setRowOrder(const std::vector<int>& order) {
    model_->setRowOrder(order); // not a permutation: the rows stay as they are
}

void MarkupGrid::sortRows(int col, bool ascending) {
    if (col < 0 || col >= columnCount()) {
        return;
    }
    const int n = rowCount();
    std::vector<SortKey> keys;
    keys.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        // Each row's plain text becomes a key once, before sorting, instead of on every
        // comparison.
        keys.push_back(sortKeyOf(cellPlainText(r, col).toStdU16String()));
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A stable sort with swapped arguments for descending, so rows with equal keys keep their
    // present relative order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? sortsBefore(keys[size_t(a)], keys[size_t(b)])
                         : sortsBefore(keys[size_t(b)], keys[size_t(a)]);
    });
    setRowOrder(order);
}

void MarkupGrid::setSortMarker(int col, bool ascending) {
    sortMarkerColumn_ = col;
    sortMarkerAscending_ = ascending;
    header_->viewport()->update();
}

void MarkupGrid::setHeaderGradient(const QColor& top, const QColor& bottom) {
    gradientTop_ = top;
    gradientBottom_ = bottom;
    header_->viewport()->update();
}

void MarkupGrid::setEditingEnabled(bool on) {
    // An open editor is closed before editing is switched off.
    if (!on) {
        delegate_->closeActiveEditor();
    }
    editingEnabled_ = on;
    model_->setEditable(on);
}

std::optional<QStringList> MarkupGrid::editorItems(int row, int col) const {
    // Used by the delegate; nullopt means the cell gets no editor.
    if (!editingEnabled_ || !editorItemsHook) {
        return std::nullopt;
    }
    return editorItemsHook(row, col);
}

bool MarkupGrid::openEditor(int row, int col) {
    // The hook must return a list for this cell; edit() then opens the delegate's editor even
    // though the view has no edit triggers.
    if (!editingEnabled_ || !editorItemsHook || !editorItemsHook(row, col)) {
        return false;
    }
    const QModelIndex index = model_->index(row, col);
    setCurrentIndex(index);
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QComboBox* MarkupGrid::activeEditor() const {
    return delegate_->activeEditor();
}

// Row -1 stands for the header, and missing parts are filled in. A hook giving AlignRight yields
// AlignRight | AlignVCenter; with no hook, data cells get AlignLeft | AlignVCenter and headers
// AlignHCenter | AlignVCenter.
Qt::Alignment MarkupGrid::cellAlignment(int row, int col) const {
    Qt::Alignment align = alignmentHook ? alignmentHook(row, col) : Qt::Alignment();
    if (!(align & Qt::AlignHorizontal_Mask)) {
        align |= row < 0 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
    if (!(align & Qt::AlignVertical_Mask)) {
        align |= Qt::AlignVCenter;
    }
    return align;
}

CellStyle MarkupGrid::cellStyle(int row, int col) const {
    // Invalid colours fall back to a white background and black text.
    CellStyle style = cellStyleHook ? cellStyleHook(row, col) : CellStyle{};
    if (!style.background.isValid()) {
        style.background = Qt::white;
    }
    if (!style.font.isValid()) {
        style.font = Qt::black;
    }
    return style;
}

CellBorder MarkupGrid::cellBorder(int row, int col) const {
    return cellBorderHook ? cellBorderHook(row, col) : CellBorder{};
}

namespace {
// Text keeps 2 pixels clear of each side edge of the cell.
QRectF textArea(const QRect& rect) {
    return QRectF(rect).adjusted(2, 0, -2, 0);
}
} // namespace

void MarkupGrid::paintCell(QPainter* painter, const QRect& rect, int row, int col) const {
    painter->save();
    // The clip keeps runs and borders inside the cell even when the laid-out text is wider;
    // restore undoes it and the pen and font changes.
    painter->setClipRect(rect);
    const CellStyle style = cellStyle(row, col);
    painter->fillRect(rect, style.background);
    paintMarkup(painter, cellRuns(row, col, rect), font(), style.font);
    const CellBorder border = cellBorder(row, col);
    if (border.width > 0) {
        const QColor color = border.color.isValid() ? border.color : QColor(Qt::black);
        const int w = border.width;
        // Borders lie inside the cell, w pixels thick. QRect::right() is left + width - 1, so in a
        // cell at x 10, 50 wide, with w 2, the right border covers x 58 and 59.
        if (border.left) {
            painter->fillRect(QRect(rect.left(), rect.top(), w, rect.height()), color);
        }
        if (border.right) {
            painter->fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), color);
        }
        if (border.top) {
            painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), w), color);
        }
        if (border.bottom) {
            painter->fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w), color);
        }
    }
    painter->restore();
}

void MarkupGrid::paintHeaderCell(QPainter* painter, const QRect& rect, int col) const {
    painter->save();
    painter->setClipRect(rect);
    paintHeaderBackground(painter, rect, gradientTop_, gradientBottom_);
    // The sort marker takes the right edge; the caption centres in the rest.
    const QRectF area = col == sortMarkerColumn_ && rect.width() > 12
                            ? textArea(rect).adjusted(0, 0, -8, 0)
                            : textArea(rect);
    // Header text is parsed again on each paint, not taken from the model's parsed cells.
    const auto runs =
        layoutMarkup(parseMarkup(headerText(col)), area, font(), cellAlignment(-1, col));
    paintMarkup(painter, runs, font(), Qt::black);
    // Sections 12 pixels wide or less get no marker and keep their full text area.
    if (col == sortMarkerColumn_ && rect.width() > 12) {
        // A small triangle at the right: up for ascending, down for descending.
        const qreal cx = rect.right() - 5;
        const qreal cy = rect.center().y();
        QPolygonF triangle;
        if (sortMarkerAscending_) {
            triangle << QPointF(cx - 3, cy + 2) << QPointF(cx + 3, cy + 2) << QPointF(cx, cy - 2.5);
        } else {
            triangle << QPointF(cx - 3, cy - 2) << QPointF(cx + 3, cy - 2) << QPointF(cx, cy + 2.5);
        }
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x60, 0x40, 0x00));
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

void MarkupGrid::paintRowHeaderCell(QPainter* painter, const QRect& rect, int row) const {
    painter->save();
    paintHeaderBackground(painter, rect, gradientTop_, gradientBottom_);
    painter->setFont(font());
    painter->setPen(Qt::black);
    // Row header texts are drawn as plain text, without markup.
    painter->drawText(rect, Qt::AlignCenter, model_->rowHeaderText(row));
    painter->restore();
}

QString MarkupGrid::anchorAt(int row, int col, const QRect& rect, const QPoint& pos) const {
    const CellMarkup& markup = cellMarkup(row, col);
    // Cells without anchors skip the layout work.
    if (!markup.hasAnchors()) {
        return {};
    }
    return velmar::widgets::anchorAt(cellRuns(row, col, rect), QPointF(pos));
}

std::vector<PlacedRun> MarkupGrid::cellRuns(int row, int col, const QRect& rect) const {
    // Every cell is laid out with its row's largest line count, so its lines sit at the same
    // heights as its neighbours'; this walks all columns on each call.
    int rowLines = 0;
    for (int c = 0; c < columnCount(); ++c) {
        rowLines = std::max(rowLines, int(cellMarkup(row, c).lines.size()));
    }
    return layoutMarkup(cellMarkup(row, col), textArea(rect), font(), cellAlignment(row, col),
                        rowLines);
}

QRect MarkupGrid::cellRect(int row, int col) const {
    return visualRect(model_->index(row, col));
}

void MarkupGrid::onHeaderClicked(int section) {
    if (canSortHook && canSortHook(section)) {
        // Clicking the marked column flips the direction; any other column starts ascending.
        const bool ascending = sortMarkerColumn_ == section ? !sortMarkerAscending_ : true;
        sortRows(section, ascending);
        setSortMarker(section, ascending);
    }
    // Emitted for every click, whether the column sorts or not.
    emit headerClicked(section);
}

void MarkupGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    const QString href =
        anchorAt(index.row(), index.column(), visualRect(index), event->position().toPoint());
    // Releasing over an anchor reports the link and opens no editor; elsewhere the cell's editor
    // is tried.
    if (!href.isEmpty()) {
        emit anchorClicked(index.row(), index.column(), href);
        return;
    }
    openEditor(index.row(), index.column());
}

int MarkupGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void MarkupGrid::setCurrentRow(int row) {
    // A row out of range clears the current index; otherwise the current column is kept, or column
    // 0 when there is none.
    if (row < 0 || row >= rowCount()) {
        setCurrentIndex(QModelIndex());
        viewport()->update();
        return;
    }
    const int col = std::max(0, currentIndex().column());
    setCurrentIndex(model_->index(row, col));
    scrollTo(model_->index(row, col));
    viewport()->update();
}

void MarkupGrid::keyPressEvent(QKeyEvent* event) {
    const int rows = rowCount();
    const int row = currentRow();
    // With no rows, or with Ctrl or Alt held, the key goes to the table's own handling.
    if (rows == 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Rows a page holds: the viewport over the height of the current one.
    const int step = std::max(1, rowHeight(std::max(row, 0)));
    // One row is held back: a 400-pixel viewport with 41-pixel rows gives 9 - 1 = 8 rows per page,
    // and never fewer than 1.
    const int page = std::max(1, viewport()->height() / step - 1);
    switch (event->key()) {
    case Qt::Key_Down:
        // With no current row, both Down and Up go to the first row.
        setCurrentRow(row < 0 ? 0 : std::min(row + 1, rows - 1));
        return;
    case Qt::Key_Up:
        setCurrentRow(row < 0 ? 0 : std::max(row - 1, 0));
        return;
    case Qt::Key_Home:
        setCurrentRow(0);
        return;
    case Qt::Key_End:
        setCurrentRow(rows - 1);
        return;
    case Qt::Key_PageDown:
        setCurrentRow(std::min(std::max(row, 0) + page, rows - 1));
        return;
    case Qt::Key_PageUp:
        // From no current row (-1), PageUp goes to row 0.
        setCurrentRow(std::max(row - page, 0));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (row >= 0) {
            emit rowActivated(row);
        }
        return;
    case Qt::Key_F2:
        if (row >= 0) {
            emit rowEditRequested(row, QString());
        }
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // A single digit typed on a row starts an edit that carries that digit.
    if (row >= 0 && typed.size() == 1 && typed[0].isDigit()) {
        emit rowEditRequested(row, typed);
        return;
    }
    QTableView::keyPressEvent(event);
}

void MarkupGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const int row = currentRow();
    // The frame is drawn over the table after it paints, and only while the grid has focus.
    if (row < 0 || !hasFocus()) {
        return;
    }
    // The current row framed across the columns shown.
    const int top = rowViewportPosition(row);
    const QRect frame(0, top, viewport()->width(), rowHeight(row));
    QPainter painter(viewport());
    QPen pen(QColor(0x00, 0x50, 0xC8));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by 1 so the 2-pixel pen stays inside the row.
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

void MarkupGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Coming in by the keyboard puts it on a row at once.
    if (currentRow() < 0 && rowCount() > 0 && event->reason() != Qt::MouseFocusReason) {
        setCurrentRow(rowAt(0) >= 0 ? rowAt(0) : 0);
    }
    viewport()->update();
}

void MarkupGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Repaints so the current-row frame, which depends on focus, disappears.
    viewport()->update();
}

void MarkupGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool overAnchor =
        index.isValid() &&
        !anchorAt(index.row(), index.column(), visualRect(index), event->position().toPoint())
             .isEmpty();
    // The hand cursor shows over anchor runs only; each move lays the cell out again to check.
    viewport()->setCursor(overAnchor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MarkupGrid::contextMenuEvent(QContextMenuEvent* event) {
    // The receiver builds the menu; accepting the event stops it from going any further.
    emit contextMenuRequestedAt(event->globalPos());
    event->accept();
}

} // namespace velmar::widgets
