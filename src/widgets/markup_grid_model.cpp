/*
 * Stores the grid's cells row by row, each holding its source markup and the parsed form, along
 * with a separate column count, the column captions and the fixed-column captions. Every mutator
 * wraps its change in the matching Qt model signals so that attached views stay in step.
 * `setCell`, `clearCells` and `setHeaderText` emit nothing while batching is on, and the caller
 * then calls `everythingChanged()` once. `setRowOrder` checks its argument fully before it signals
 * anything.
 */
#include "widgets/markup_grid_model.h"

#include <algorithm>

namespace velmar::widgets {

namespace {

// One parse of the empty string, built on first use and shared: `markup()` returns it for
// out-of-range cells, and `clearCells` copies it, so clearing never parses again.
const CellMarkup& emptyMarkup() {
    static const CellMarkup empty = parseMarkup(QString());
    return empty;
}

} // namespace

MarkupGridModel::MarkupGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int MarkupGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

int MarkupGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant MarkupGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // No bounds check here, so this relies on views passing only indices within the current shape.
    const Cell& c = rows_[size_t(index.row())][size_t(index.column())];
    if (role == Qt::DisplayRole) {
        // Plain text is what `setEditorData` matches against the drop-down items, while the edit
        // and user roles give the raw markup.
        return c.markup.plainText();
    }
    if (role == Qt::EditRole || role == Qt::UserRole) {
        return c.text;
    }
    if (role == Qt::ToolTipRole && cellHint) {
        const QString hint = cellHint(index.row(), index.column());
        // An empty hint becomes a null variant, so no tooltip appears.
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    return {};
}

QVariant MarkupGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return headers_.value(section);
        }
        if (role == Qt::ToolTipRole && headerHint) {
            const QString hint = headerHint(section);
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Rows past the end of the caption list read as empty, so the list may be shorter than the
        // row count.
        return rowHeaders_.value(section);
    }
    return {};
}

Qt::ItemFlags MarkupGridModel::flags(const QModelIndex& index) const {
    // Cells are editable only after `setEditable(true)`, and then every valid cell is.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && editable_) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

void MarkupGridModel::resizeRows(int count) {
    const int old = int(rows_.size());
    // Growing from 3 to 5 announces rows 3 to 4, each filled with `columns_` empty cells;
    // shrinking from 5 to 2 removes rows 2 to 4.
    if (count > old) {
        beginInsertRows({}, old, count - 1);
        rows_.resize(size_t(count), std::vector<Cell>(size_t(columns_)));
        endInsertRows();
    } else if (count < old) {
        beginRemoveRows({}, count, old - 1);
        rows_.resize(size_t(count));
        endRemoveRows();
    }
}

void MarkupGridModel::resizeColumns(int count) {
    if (count == columns_) {
        return;
    }
    const int old = columns_;
    if (count > old) {
        beginInsertColumns({}, old, count - 1);
    } else {
        beginRemoveColumns({}, count, old - 1);
    }
    // The count changes between begin and end, so views see the old shape before the change and
    // the new one after it. Captions are padded or trimmed to match.
    columns_ = count;
    for (auto& row : rows_) {
        row.resize(size_t(count));
    }
    headers_.resize(count);
    if (count > old) {
        endInsertColumns();
    } else {
        endRemoveColumns();
    }
}

bool MarkupGridModel::contains(int row, int col) const {
    return row >= 0 && row < int(rows_.size()) && col >= 0 && col < columns_;
}

QString MarkupGridModel::text(int row, int col) const {
    return contains(row, col) ? rows_[size_t(row)][size_t(col)].text : QString();
}

const CellMarkup& MarkupGridModel::markup(int row, int col) const {
    return contains(row, col) ? rows_[size_t(row)][size_t(col)].markup : emptyMarkup();
}

void MarkupGridModel::setCell(int row, int col, const QString& markup) {
    if (!contains(row, col)) {
        return;
    }
    Cell& c = rows_[size_t(row)][size_t(col)];
    // Both forms are stored, so reads get the parsed markup without parsing again.
    c.text = markup;
    c.markup = parseMarkup(markup);
    if (!batching_) {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }
}

void MarkupGridModel::clearCells() {
    for (auto& row : rows_) {
        for (auto& c : row) {
            c = Cell{QString(), emptyMarkup()};
        }
    }
    // While batching, the caller's later `everythingChanged()` delivers the repaint.
    if (!batching_) {
        everythingChanged();
    }
}

QString MarkupGridModel::headerText(int col) const {
    return headers_.value(col);
}

void MarkupGridModel::setHeaderText(int col, const QString& text) {
    if (col < 0 || col >= columns_) {
        return;
    }
    headers_[col] = text;
    if (!batching_) {
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
}

QString MarkupGridModel::rowHeaderText(int row) const {
    return rowHeaders_.value(row);
}

void MarkupGridModel::setRowHeaders(const QStringList& texts) {
    rowHeaders_ = texts;
    // Sent even while batching. For zero rows the range is clamped to 0.
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, int(rows_.size()) - 1));
}

bool MarkupGridModel::setRowOrder(const std::vector<int>& order) {
    const int n = int(rows_.size());
    // A valid order names each row exactly once. For 3 rows, {2,0,1} puts the old row 2 first,
    // while {0,0,1} fails at the second 0 and moves nothing.
    if (int(order.size()) != n) {
        return false;
    }
    std::vector<bool> seen(size_t(n), false);
    for (int r : order) {
        if (r < 0 || r >= n || seen[size_t(r)]) {
            return false;
        }
        seen[size_t(r)] = true;
    }
    // Sent only after validation, so a rejected order leaves views untouched.
    emit layoutAboutToBeChanged();
    std::vector<std::vector<Cell>> reordered;
    reordered.reserve(size_t(n));
    for (int r : order) {
        // Each row's cells are moved rather than copied.
        reordered.push_back(std::move(rows_[size_t(r)]));
    }
    rows_ = std::move(reordered);
    emit layoutChanged();
    return true;
}

void MarkupGridModel::everythingChanged() {
    // On an empty table `index(0,0)` would be invalid, so the data signal is skipped; the header
    // range is clamped to 0.
    if (!rows_.empty() && columns_ > 0) {
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columns_ - 1));
    }
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columns_ - 1));
}

} // namespace velmar::widgets
