#pragma once
// The first geometry of the main window and of the windows it owns, from
// what the settings hold.

#include "widgets/settings.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velmar::app {

inline constexpr int kMinWindowWidth = 503;
inline constexpr int kMaxWindowWidth = 1191;

// Height (700); Height2 (700) when the stored height is below 100 (the window
// was closed rolled up); Width (690); Top and Left centred on the screen by
// integer division (toward zero) unless stored. The switches: three races off,
// auto-resize on, user odds off.
widgets::MainWindowState mainWindowStart(const widgets::StoredMainWindow& stored,
                                         const QSize& screen);

// A secondary window's top-left corner: each coordinate as stored, else
// centred on the screen.
QPoint placeOrCentred(const widgets::StoredPlace& stored, const QSize& windowSize,
                      const QSize& screen);

// A window's frame on the screen whose available area (the screen less its
// panels) is `available`: no larger than that area, and moved up and left as
// far as it takes for its bottom and right edges to stay on it (its top-left
// corner first).
QRect fitOnScreen(const QRect& frame, const QRect& available);

// The available area a frame belongs to: the one holding most of it, else
// (the frame lies outside every screen) the nearest. `areas` is not empty.
QRect screenAreaFor(const QRect& frame, const QList<QRect>& areas);

} // namespace velmar::app
