/*
 * Gives markup-grid headers their look: `paintHeaderBackground` fills a section with a vertical
 * gradient and outlines it, and `MarkupGridHeader` hands every section paint to the function it
 * was built with, so the grid draws both the background and the section's contents.
 */
#include "widgets/markup_grid_header.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmar::widgets {

void paintHeaderBackground(QPainter* painter, const QRect& rect, const QColor& top,
                           const QColor& bottom) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter->fillRect(rect, gradient);
    // A grey line on the bottom and right edges only; the next section's right edge closes the
    // left side of each neighbour.
    painter->setPen(QColor(0x80, 0x80, 0x80));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
}

MarkupGridHeader::MarkupGridHeader(Qt::Orientation orientation, QWidget* parent,
                                   PaintSection paintSection)
    : QHeaderView(orientation, parent), paintSection_(std::move(paintSection)) {}

void MarkupGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    paintSection_(painter, rect, logicalIndex);
}

} // namespace velmar::widgets
