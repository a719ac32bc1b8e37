#pragma once
// The pictures of the documentation, made by the running program itself:
// the main window on a graded race with bets, its bet-detail and detail
// windows, the pace map, the gap map and the printed sheet (as PDF).

#include <QString>

namespace velmar::app {

class MainWindow;

// Saves main-window.png, bet-detail.png, detail.png, pace-map.png,
// gap-map.png and sheet.pdf into `folder`; false when one could not be made.
bool saveScreenshots(MainWindow& window, const QString& folder);

// Saves the main window on every race of the day as race-01.png ... into
// `folder` (for looking over the layout race by race); false when one could
// not be made.
bool saveRaceScreenshots(MainWindow& window, const QString& folder);

} // namespace velmar::app
