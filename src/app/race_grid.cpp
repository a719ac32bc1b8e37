/*
 * Shows the session's current prediction in a MarkupGrid through the presenter's MainGrid.
 * present() rebuilds shown_ from the session. The hooks set in the constructor read text colours,
 * borders and hints from shown_, so they always reflect the last present() call. showRows,
 * showColumn and showCell each present first and then copy the texts into the grid's cells.
 * Without a prediction shown_ is empty, and every hook falls back to its default.
 */
#include "app/race_grid.h"

#include "widgets/qt_text.h"

namespace velmar::app {

using widgets::qs;

namespace {

// One starting width per column, left to right.
const std::vector<int> kInitialWidths = {26, 26, 125, 228, 228, 228, 57, 50, 57, 50, 49, 35};

} // namespace

RaceGrid::RaceGrid(const session::Session& session, QWidget* parent)
    : widgets::MarkupGrid(parent), session_(session) {
    setObjectName(QStringLiteral("raceGrid"));
    setColumnCount(present::kGridColumns);
    const auto& headers = present::gridHeaders();
    for (int c = 0; c < present::kGridColumns; ++c) {
        setHeaderText(c, qs(headers[size_t(c)]));
    }
    setColumnWidths(kInitialWidths);
    setHeaderHeight(present::kGridHeaderHeight);
    setDataRowHeight(present::kGridRowHeight);
    setHeaderGradient(QColor(0xFF, 0xED, 0xA7), QColor(0xFB, 0xB0, 0x26));
    // A marker for the empty grid; showRows replaces it with the presenter's column and direction.
    setSortMarker(1, true);
    headerHintHook = [](int col) {
        const auto& hints = present::gridHeaderHints();
        return col >= 0 && col < present::kGridColumns ? qs(hints[size_t(col)]) : QString();
    };
    cellHintHook = [this](int row, int col) {
        const present::GridCell* c = presentedCell(row, col);
        return c ? qs(c->hint) : QString();
    };
    // Header clicks never reorder rows here; the order always comes from the presenter.
    canSortHook = [](int) { return false; };
    // A negative row is the header, which is centred both ways; data cells are only centred
    // vertically.
    alignmentHook = [](int row, int) -> Qt::Alignment {
        return row < 0 ? (Qt::AlignHCenter | Qt::AlignVCenter) : Qt::AlignVCenter;
    };
    cellStyleHook = [this](int row, int col) {
        widgets::CellStyle style;
        if (const present::GridCell* c = presentedCell(row, col)) {
            style.background = QColor(qs(c->background));
            style.font = QColor(qs(c->fontColor));
        }
        return style;
    };
    cellBorderHook = [this](int row, int col) {
        widgets::CellBorder border;
        if (const present::GridCell* c = presentedCell(row, col); c && c->rightBorderWidth > 0) {
            border.right = true;
            border.width = c->rightBorderWidth;
            border.color = QColor(qs(c->rightBorderColor));
        }
        return border;
    };
    // Only the RIndex column offers a drop-down, and only while a prediction exists. Its items
    // depend on the current row count.
    editorItemsHook = [this](int, int col) -> std::optional<QStringList> {
        if (col != int(engine::Column::RIndex) || !session_.prediction()) {
            return std::nullopt;
        }
        QStringList items;
        for (const auto& item : present::userOddsItems(rowCount())) {
            items << qs(item);
        }
        return items;
    };
}

void RaceGrid::present() {
    const engine::Prediction* p = session_.prediction();
    // With no prediction the grid becomes empty, so presentedCell returns null and the hooks
    // return default styles.
    shown_ = p ? present::mainGrid(*p) : present::MainGrid{};
}

const present::GridCell* RaceGrid::presentedCell(int row, int col) const {
    // Out-of-range rows and columns give null, which every caller treats as a blank, unstyled
    // cell.
    if (row < 0 || row >= int(shown_.rows.size()) || col < 0 || col >= present::kGridColumns) {
        return nullptr;
    }
    return &shown_.rows[size_t(row)].cells[size_t(col)];
}

int32_t RaceGrid::horseAt(int row) const {
    return row >= 0 && row < int(shown_.rows.size()) ? shown_.rows[size_t(row)].horse : 0;
}

void RaceGrid::showRows() {
    present();
    const present::MainGrid& g = shown_;
    // The row count is set inside the update bracket, before any cell text, so setCell only writes
    // rows that exist.
    beginUpdate();
    setRowCount(int(g.rows.size()));
    for (int r = 0; r < int(g.rows.size()); ++r) {
        for (int c = 0; c < present::kGridColumns; ++c) {
            setCell(r, c, qs(g.rows[size_t(r)].cells[size_t(c)].text));
        }
    }
    setSortMarker(g.sortMarkerColumn, g.sortAscending);
    endUpdate();
}

void RaceGrid::showColumn(int col) {
    present();
    // Walks the grid's current rows. Rows that the new presentation no longer has get no cell and
    // keep their old text.
    for (int r = 0; r < rowCount(); ++r) {
        if (const present::GridCell* c = presentedCell(r, col)) {
            setCell(r, col, qs(c->text));
        }
    }
}

void RaceGrid::showCell(int row, int col) {
    present();
    if (const present::GridCell* c = presentedCell(row, col)) {
        setCell(row, col, qs(c->text));
    }
}

} // namespace velmar::app
