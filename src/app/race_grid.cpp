#include "app/race_grid.h"

#include "engine/main_grid.h"
#include "engine/user_odds.h"
#include "widgets/qt_text.h"

namespace velmar::app {

using widgets::qs;

namespace {

const std::vector<int> kInitialWidths = {26, 26, 125, 228, 228, 228, 57, 50, 57, 50, 49, 35};

} // namespace

RaceGrid::RaceGrid(const session::Session& session, QWidget* parent)
    : widgets::MarkupGrid(parent), session_(session) {
    setObjectName(QStringLiteral("raceGrid"));
    setColumnCount(engine::kGridColumns);
    const auto& headers = engine::gridHeaders();
    for (int c = 0; c < engine::kGridColumns; ++c) {
        setHeaderText(c, qs(headers[size_t(c)]));
    }
    setColumnWidths(kInitialWidths);
    setHeaderHeight(engine::kGridHeaderHeight);
    setDataRowHeight(engine::kGridRowHeight);
    setHeaderGradient(QColor(0xFF, 0xED, 0xA7), QColor(0xFB, 0xB0, 0x26));
    setSortMarker(1, true);
    headerHintHook = [](int col) {
        const auto& hints = engine::gridHeaderHints();
        return col >= 0 && col < engine::kGridColumns ? qs(hints[size_t(col)]) : QString();
    };
    canSortHook = [](int) { return false; };
    alignmentHook = [](int row, int) -> Qt::Alignment {
        return row < 0 ? (Qt::AlignHCenter | Qt::AlignVCenter) : Qt::AlignVCenter;
    };
    cellStyleHook = [this](int row, int col) {
        widgets::CellStyle style;
        if (const engine::GridCell* c = predictedCell(row, col)) {
            style.background = QColor(qs(c->background));
            style.font = QColor(qs(c->fontColor));
        }
        return style;
    };
    cellBorderHook = [this](int row, int col) {
        widgets::CellBorder border;
        if (const engine::GridCell* c = predictedCell(row, col); c && c->rightBorderWidth > 0) {
            border.right = true;
            border.width = c->rightBorderWidth;
            border.color = QColor(qs(c->rightBorderColor));
        }
        return border;
    };
    editorItemsHook = [this](int, int col) -> std::optional<QStringList> {
        if (col != engine::kUserOddsColumn || !session_.prediction()) {
            return std::nullopt;
        }
        QStringList items;
        for (const auto& item : engine::userOddsItems(rowCount())) {
            items << qs(item);
        }
        return items;
    };
}

const engine::GridCell* RaceGrid::predictedCell(int row, int col) const {
    const engine::Prediction* p = session_.prediction();
    if (!p || row < 0 || row >= int(p->grid.rows.size()) || col < 0 ||
        col >= engine::kGridColumns) {
        return nullptr;
    }
    return &p->grid.rows[size_t(row)].cells[size_t(col)];
}

void RaceGrid::showRows() {
    const engine::MainGrid& g = session_.prediction()->grid;
    beginUpdate();
    setRowCount(int(g.rows.size()));
    for (int r = 0; r < int(g.rows.size()); ++r) {
        for (int c = 0; c < engine::kGridColumns; ++c) {
            setCell(r, c, qs(g.rows[size_t(r)].cells[size_t(c)].text));
        }
    }
    setSortMarker(g.sortMarkerColumn, g.sortAscending);
    endUpdate();
}

void RaceGrid::showColumn(int col) {
    for (int r = 0; r < rowCount(); ++r) {
        showCell(r, col);
    }
}

void RaceGrid::showCell(int row, int col) {
    if (const engine::GridCell* c = predictedCell(row, col)) {
        setCell(row, col, qs(c->text));
    }
}

} // namespace velmar::app
