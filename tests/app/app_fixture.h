#pragma once
// Shared pieces of the desktop tests: a private settings file, a generated
// race day in a temporary Velmar home, and a main window whose beeps,
// messages, questions and dialogs go to recording prompts. WindowFixture
// holds them for a test class (derive from QObject and from it).

#include "app/main_window.h"
#include "app/output_commands.h"
#include "support/generated_day.h"
#include "support/recording_prompts.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"
#include "views/gap_map_window.h"
#include "views/pace_map_window.h"
#include "widgets/qt_text.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace velmar::apptest {

using widgets::pathOf;
using widgets::pathText;
using widgets::qs;

using testing::writeDay;

// The race-card archive of a generated day (with its odds companion), in `dir`.
inline std::filesystem::path writeArchives(const std::filesystem::path& dir,
                                           const std::string& date, int races,
                                           std::uint64_t seed = 9) {
    return testing::writeArchives(dir, date, races, seed).front();
}

using velmar::testing::RecordingPrompts;

inline std::unique_ptr<app::MainWindow> makeWindow(const std::filesystem::path& home,
                                                   RecordingPrompts& prompts,
                                                   const QString& developerIni = QString(),
                                                   const QString& archive = QString()) {
    app::MainWindowOptions options;
    options.home = home;
    options.archive = archive;
    options.developerIni = developerIni;
    options.connectHistory = false;
    return std::make_unique<app::MainWindow>(options, prompts);
}

// The window's parts, found by type or object name as a user finds them on screen.
inline views::DetailWindow* detailWindow(app::MainWindow& w) {
    return w.findChild<views::DetailWindow*>();
}
inline views::BetDetailWindow* betDetailWindow(app::MainWindow& w) {
    return w.findChild<views::BetDetailWindow*>();
}
// Null while the map is not open.
inline views::PaceMapWindow* paceMap(app::MainWindow& w) {
    return w.findChild<views::PaceMapWindow*>();
}
inline views::GapMapWindow* gapMap(app::MainWindow& w) {
    return w.findChild<views::GapMapWindow*>();
}
// titleNLabel, betLabelN, sortStatus ...
inline QLabel* label(app::MainWindow& w, const char* name) {
    QLabel* found = w.findChild<QLabel*>(QString::fromLatin1(name));
    [&] { QVERIFY2(found, name); }();
    return found;
}
inline QToolButton* toolButton(app::MainWindow& w, int i) {
    return w.findChild<QToolButton*>(QStringLiteral("toolButton%1").arg(i));
}

// Points QSettings' user scope at a private folder and empties it.
inline void useSettingsFolder(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QFile::remove(QDir(folder).filePath(QStringLiteral("qv.conf")));
}

// What every window test starts from: the settings of a private folder, a
// new empty home with its Gap folder, and fresh recording prompts.
class WindowFixture {
  protected:
    // For the test class's init(): the settings emptied, a new home, fresh prompts.
    void resetFixture() {
        QVERIFY(settingsDir_.isValid());
        useSettingsFolder(settingsDir_.path());
        homeDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir_->isValid());
        home_ = pathOf(homeDir_->path());
        std::filesystem::create_directories(home_ / "Gap");
        prompts_ = RecordingPrompts{};
    }

    // The main window over the home's day, shown, once race 0 is on screen;
    // with the output commands attached when `outputs`. Null when race 0
    // never came.
    std::unique_ptr<app::MainWindow> startWindow(bool outputs,
                                                 const QString& developerIni = QString()) {
        auto w = makeWindow(home_, prompts_, developerIni);
        if (outputs) {
            new app::OutputCommands(*w);
        }
        w->show();
        if (!QTest::qWaitFor([&w] { return w->session().currentRace() == 0; })) {
            return nullptr;
        }
        return w;
    }

    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> homeDir_;
    std::filesystem::path home_;
    RecordingPrompts prompts_;
};

} // namespace velmar::apptest
