/*
 * Makes the documentation pictures by driving the main window as a user would: it predicts a race,
 * triggers commands and grabs the windows they open as PNG files. The sheet goes through
 * printRaceSheet into a PDF. Every picture is attempted even after an earlier one fails. Each
 * result is combined as "save(...) && ok", with ok last, so the save call is never skipped.
 */
#include "app/screenshots.h"

#include "app/main_window.h"
#include "app/print_sheet.h"
#include "present/bet_panel.h"
#include "present/sheet_lines.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"
#include "views/gap_map_window.h"
#include "views/pace_map_window.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>

namespace velmar::app {

namespace {

// Returns the first visible top-level window of the type, or null when none is open; save turns
// null into false.
template <class Window> Window* shownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Window*>(w); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

bool save(QWidget* window, const QString& file) {
    if (!window) {
        return false;
    }
    // Lets pending layout and painting run, so the grab shows the window as it was just updated.
    QApplication::processEvents();
    return window->grab().save(file);
}

// The race the pictures show: the first graded race with bets, else the
// first with bets, else the first.
int pictureRace(MainWindow& window) {
    // Predicts each race in turn, which changes the window's race as a side effect. The caller
    // must therefore predict the chosen race again before taking pictures.
    int withBets = -1;
    for (int k = 0; k < window.session().day().raceCount; ++k) {
        window.predictRace(k);
        const engine::Prediction& p = *window.session().prediction();
        if (!present::betPanel(p).shown) {
            continue;
        }
        if (p.titleText1.find("(G") != std::string::npos) {
            return k;
        }
        withBets = withBets < 0 ? k : withBets;
    }
    // When no race has bets, race 0 is used.
    return std::max(withBets, 0);
}

} // namespace

bool saveScreenshots(MainWindow& window, const QString& folder) {
    const QDir dir(folder);
    // Without races, or when the folder cannot be made, nothing is saved.
    if (!window.session().hasRaces() || !QDir().mkpath(folder)) {
        return false;
    }
    // Puts the chosen race back on the window, since pictureRace left it on the last race.
    window.predictRace(pictureRace(window));
    bool ok = save(&window, dir.filePath(QStringLiteral("main-window.png")));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
    // Prints the current prediction's title lines and grid into the PDF, as the print command
    // does.
    ok = printRaceSheet(printer, present::printTitleLines(*window.session().prediction()),
                        *window.grid()) &&
         ok;

    window.action(Command::BetDetails)->trigger();
    ok = save(shownWindow<views::BetDetailWindow>(),
              dir.filePath(QStringLiteral("bet-detail.png"))) &&
         ok;
    window.showDetail(1, true);
    ok = save(shownWindow<views::DetailWindow>(), dir.filePath(QStringLiteral("detail.png"))) && ok;
    window.action(Command::PaceMap)->trigger();
    ok = save(shownWindow<views::PaceMapWindow>(), dir.filePath(QStringLiteral("pace-map.png"))) &&
         ok;
    window.action(Command::GapMap)->trigger();
    ok =
        save(shownWindow<views::GapMapWindow>(), dir.filePath(QStringLiteral("gap-map.png"))) && ok;
    return ok;
}

bool saveRaceScreenshots(MainWindow& window, const QString& folder) {
    const QDir dir(folder);
    if (!window.session().hasRaces() || !QDir().mkpath(folder)) {
        return false;
    }
    bool ok = true;
    for (int k = 0; k < window.session().day().raceCount; ++k) {
        window.predictRace(k);
        // The race number is padded to two digits: race index 2 is saved as race-03.png.
        ok =
            save(&window,
                 dir.filePath(QStringLiteral("race-%1.png").arg(k + 1, 2, 10, QLatin1Char('0')))) &&
            ok;
    }
    return ok;
}

} // namespace velmar::app
