#include "app/window_geometry.h"

namespace velmar::app {

widgets::MainWindowState mainWindowStart(const widgets::StoredMainWindow& stored,
                                         const QSize& screen) {
    widgets::MainWindowState start;
    int height = stored.height.value_or(700);
    start.height2 = stored.height2.value_or(700);
    if (height < 100) {
        height = start.height2;
    }
    const int width = stored.width.value_or(690);
    // C++ integer division truncates toward zero, as the stored defaults need.
    const int top = stored.top.value_or(screen.height() / 2 - height / 2);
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

} // namespace velmar::app
