/*
 * Paints the title lines and then every visible grid cell straight onto the printer, so the sheet
 * carries real text. The visible columns are collected once and reused for the header and for
 * every row, so hidden or zero-width columns take no room. One scale turns grid pixels into
 * printer pixels. Rows run down the page, and a new page starts, with the header painted again
 * below the free header area, when the next row would pass the bottom.
 */
#include "app/print_sheet.h"

#include "widgets/qt_text.h"

#include <QHeaderView>
#include <QPainter>

namespace velmar::app {

using widgets::qs;

bool printRaceSheet(QPrinter& printer, const std::vector<std::string>& titleLines,
                    const widgets::MarkupGrid& grid) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // The column order and the total width come only from columns that are shown and wider than
    // zero.
    std::vector<int> columns;
    int gridWidth = 0;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!grid.isColumnHidden(c) && grid.columnWidth(c) > 0) {
            columns.push_back(c);
            gridWidth += grid.columnWidth(c);
        }
    }
    // The printable area in the printer's own pixels; scale, page width and height below are all
    // derived from it.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Screen pixels to printer pixels; narrower when the grid and its side
    // margins are wider than the page.
    double scale = printer.resolution() / 96.0;
    const int printedWidth = gridWidth + 2 * kSheetSideMargin;
    // For example, at 600 dpi the scale starts at 6.25. A 1000-pixel grid plus 100 pixels of
    // margins needs 6875 printer pixels; on a page 4800 wide the scale drops to 4800 / 1100, about
    // 4.36. An empty grid keeps the screen scale.
    if (gridWidth > 0 && printedWidth * scale > page.width()) {
        scale = page.width() / printedWidth;
    }
    painter.scale(scale, scale);
    painter.translate(kSheetSideMargin, 0);
    // Page sizes in grid pixels after scaling. Both margins come off the width because the origin
    // already moved right by one of them.
    const double pageWidth = page.width() / scale - 2 * kSheetSideMargin;
    const double pageHeight = page.height() / scale;

    const QFont titleFont = widgets::gridFont(kSheetTitlePixels);
    painter.setFont(titleFont);
    const int lineHeight = QFontMetrics(titleFont).height() + 2;
    // Every page keeps its header area free above what it prints.
    double y = kSheetHeaderArea;
    painter.setPen(Qt::black);
    for (const std::string& line : titleLines) {
        painter.drawText(QRectF(0, y, pageWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         qs(line));
        y += lineHeight;
    }
    y += lineHeight / 2;

    const int headerHeight =
        grid.horizontalHeader()->isHidden() ? 0 : std::max(grid.horizontalHeader()->height(), 18);
    // Captures y by reference and moves it below the header, so rows painted after a call start
    // under it.
    auto paintHeader = [&] {
        double x = 0;
        for (int c : columns) {
            grid.paintHeaderCell(&painter, QRect(int(x), int(y), grid.columnWidth(c), headerHeight),
                                 c);
            x += grid.columnWidth(c);
        }
        y += headerHeight;
    };
    paintHeader();
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.isRowHidden(r)) {
            continue;
        }
        const int h = grid.rowHeight(r);
        // The break only happens when at least one row already sits under this page's header. A
        // row taller than a whole page is therefore painted once, past the bottom, instead of
        // starting new pages forever.
        if (y + h > pageHeight && y > kSheetHeaderArea + headerHeight) {
            printer.newPage();
            y = kSheetHeaderArea;
            paintHeader();
        }
        double x = 0;
        for (int c : columns) {
            grid.paintCell(&painter, QRect(int(x), int(y), grid.columnWidth(c), h), r, c);
            x += grid.columnWidth(c);
        }
        y += h;
    }
    painter.end();
    return true;
}

} // namespace velmar::app
