#pragma once
// The screen windows are placed on.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace velmar::widgets {

// The primary screen's geometry; 1024 x 768 at the origin when there is no
// screen (a session without a display).
inline QRect primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace velmar::widgets
