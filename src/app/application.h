#pragma once
// The application-wide set-up of the desktop program, before any window: its
// name, Qt's own texts in Japanese and the hint timing.

class QApplication;

namespace velmar::app {

// The name is the application's only: window captions stay exactly as each
// window sets them (no application name appended by the window system).
void setUpApplication(QApplication& app);

} // namespace velmar::app
