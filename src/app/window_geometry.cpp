/*
 * Turns the settings' stored window values into first geometry and keeps frames on a screen.
 * mainWindowStart and placeOrCentred fill each missing stored value with a default or a
 * screen-centred coordinate. screenAreaFor picks the available area a frame belongs to, and
 * fitOnScreen shrinks and moves a frame into such an area. The functions share no state and read
 * only their arguments.
 */
#include "app/window_geometry.h"

#include <algorithm>
#include <limits>

namespace velmar::app {

widgets::MainWindowState mainWindowStart(const widgets::StoredMainWindow& stored,
                                         const QSize& screen) {
    widgets::MainWindowState start;
    int height = stored.height.value_or(700);
    start.height2 = stored.height2.value_or(700);
    // A rolled-up height is replaced by height2, which is itself 700 when unstored: stored height
    // 40 with height2 520 gives a 520-high window.
    if (height < 100) {
        height = start.height2;
    }
    const int width = stored.width.value_or(690);
    // C++ integer division truncates toward zero, as the stored defaults need.
    const int top = stored.top.value_or(screen.height() / 2 - height / 2);
    // Centring uses the resolved sizes: on a 1366-wide screen a width of 690 or 691 both give left
    // = 683 - 345 = 338.
    const int left = stored.left.value_or(screen.width() / 2 - width / 2);
    start.geometry = QRect(left, top, width, height);
    start.showThreeRaces = stored.showThreeRaces.value_or(false);
    start.autoResize = stored.autoResize.value_or(true);
    start.userOddsMode = stored.userOddsMode.value_or(false);
    return start;
}

QPoint placeOrCentred(const widgets::StoredPlace& stored, const QSize& windowSize,
                      const QSize& screen) {
    return QPoint(stored.left.value_or(screen.width() / 2 - windowSize.width() / 2),
                  stored.top.value_or(screen.height() / 2 - windowSize.height() / 2));
}

QRect fitOnScreen(const QRect& frame, const QRect& available) {
    const QSize size(std::min(frame.width(), available.width()),
                     std::min(frame.height(), available.height()));
    // The upper bound is the last left edge that keeps the shrunk frame inside; the frame is never
    // wider than the area, so the bound never drops below available.left(). Area 0..1920, frame at
    // 1500 width 600: left becomes 1320.
    const int left = std::clamp(frame.left(), available.left(),
                                available.left() + available.width() - size.width());
    const int top = std::clamp(frame.top(), available.top(),
                               available.top() + available.height() - size.height());
    return QRect(QPoint(left, top), size);
}

QRect screenAreaFor(const QRect& frame, const QList<QRect>& areas) {
    // QList::value gives an empty QRect on an empty list; both loops then do nothing and that
    // empty rect is returned.
    QRect best = areas.value(0);
    long long bestShared = 0;
    for (const QRect& area : areas) {
        const QRect shared = area.intersected(frame);
        // long long keeps a large overlap from overflowing int; an empty intersection counts as
        // zero.
        const long long size = shared.isEmpty() ? 0 : 1LL * shared.width() * shared.height();
        // Strict comparison keeps the first of equally shared areas, and an area wins only with a
        // positive overlap.
        if (size > bestShared) {
            best = area;
            bestShared = size;
        }
    }
    if (bestShared > 0) {
        return best;
    }
    // Outside every screen: the one whose centre is nearest the frame's.
    long long nearest = std::numeric_limits<long long>::max();
    for (const QRect& area : areas) {
        const QPoint d = area.center() - frame.center();
        // Squared distance orders areas like the true distance without a square root; strict less
        // keeps the first of equally near areas.
        const long long distance = 1LL * d.x() * d.x() + 1LL * d.y() * d.y();
        if (distance < nearest) {
            best = area;
            nearest = distance;
        }
    }
    return best;
}

} // namespace velmar::app
