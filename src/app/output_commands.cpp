/*
 * Carries out the main window's file, print and map commands against its session. The constructor
 * binds each command's action to a handler and follows two window signals: an import reloads an
 * open gap map and refreshes an open review, and every prediction redraws an open pace map.
 * Exports ask for a path through the shared file chooser, let the session write, then report in
 * the status bar and through tell. The pace map, gap map and review windows are created on first
 * use, parented to the window, and reused while they exist.
 */
#include "app/output_commands.h"

#include "app/day_run_presenter.h"
#include "app/print_sheet.h"
#include "present/sheet_lines.h"
#include "views/about_box.h"
#include "widgets/qt_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace velmar::app {

using widgets::pathOf;
using widgets::pathText;
using widgets::qs;

namespace {

// "Name(*.ext)|*.ext" as the dialog's filter text.
QString dialogFilter(const char* filter) {
    // Only the text before the first '|' is kept, so "A(*.x)|*.x" becomes "A(*.x)".
    return QString::fromUtf8(filter).section(QLatin1Char('|'), 0, 0);
}

const QString kSaveTitle = QStringLiteral("名前を付けて保存");

} // namespace

OutputCommands::OutputCommands(MainWindow& window)
    : QObject(&window), window_(window), session_(window.session()),
      files_(window.prompts(), pathText(window.session().home())) {
    setObjectName(QStringLiteral("outputCommands"));
    // Connecting the command's first action is enough, since every menu item of that command
    // triggers it.
    auto on = [this](Command command, void (OutputCommands::*handler)()) {
        connect(window_.action(command), &QAction::triggered, this, handler);
    };
    on(Command::BetFile, &OutputCommands::betFileCommand);
    on(Command::IndexFile, &OutputCommands::indexFileCommand);
    on(Command::CsvFile, &OutputCommands::csvFileCommand);
    on(Command::BulkFile, &OutputCommands::bulkFileCommand);
    on(Command::Print, &OutputCommands::printCommand);
    on(Command::Newsletter, &OutputCommands::newsletterCommand);
    on(Command::PaceMap, &OutputCommands::paceMapCommand);
    on(Command::About, &OutputCommands::aboutCommand);
    on(Command::GapMap, &OutputCommands::gapMapCommand);
    on(Command::Review, &OutputCommands::reviewCommand);

    // An import reloads an open gap map, and an open review counts the
    // results the new day brought.
    connect(&window_, &MainWindow::dayImported, this, [this] {
        // Calling gapMapCommand again rebuilds the map for the new day and shows it in the
        // existing window.
        if (gapMap_) {
            gapMapCommand();
        }
        if (review_) {
            review_->refresh();
        }
    });
    // Every prediction redraws an open pace map.
    connect(&window_, &MainWindow::racePredicted, this, [this](int) {
        if (paceMap_) {
            paceMap_->setRace(session_.prediction());
            paceMap_->redraw();
        }
    });
}

// ---------------------------------------------------------------- exports

namespace {

QString writtenText(const QString& path) {
    return QStringLiteral("%1を書き出しました").arg(QDir::toNativeSeparators(path));
}

} // namespace

void OutputCommands::betFileCommand() {
    // A bet file needs a race on screen with its prediction; without them the command does
    // nothing.
    if (!session_.prediction() || !session_.currentRace()) {
        return;
    }
    const QString path = files_.ask(
        &window_, kSaveTitle, dialogFilter("CorvaneVantageシリーズ 買い目ファイル(*.kmi)|*.kmi"),
        QStringLiteral("kaime.kmi"), QStringLiteral(".kmi"));
    // An empty path ends the command without writing or telling anything.
    if (path.isEmpty()) {
        return;
    }
    if (const Status written = session_.writeBetFile(pathOf(path)); !written) {
        window_.prompts().message(&window_, qs(written.error().message));
        return;
    }
    window_.showStatus(writtenText(path));
}

void OutputCommands::dayExport(bets::DayExportKind kind, const QString& filter,
                               const std::string& fileName, const QString& suffix) {
    const QString path = files_.ask(&window_, kSaveTitle, filter, qs(fileName), suffix);
    if (path.isEmpty()) {
        return;
    }
    // The modification time taken before the run lets the check below tell a freshly written file
    // from an untouched one; for a file that did not exist yet it is invalid, so any written file
    // differs.
    const QDateTime before = QFileInfo(path).lastModified();
    const session::Feedback feedback =
        session_.exportDay(kind, pathOf(path), window_.dayRuns().host());
    // A run stopped or failed leaves the file as it was.
    const QFileInfo after(path);
    // The status line appears only when there are no messages and the file changed; tell still
    // reports the feedback either way.
    if (feedback.messages.empty() && after.exists() && after.lastModified() != before) {
        window_.showStatus(writtenText(path));
    }
    window_.tell(feedback);
}

void OutputCommands::indexFileCommand() {
    if (!session_.hasRaces()) {
        return; // no day loaded: nothing to write
    }
    dayExport(bets::DayExportKind::Index, dialogFilter("外部指数ファイル(*.idx)|*.idx"),
              bets::indexFileName(session_.day()), QStringLiteral(".idx"));
}

void OutputCommands::csvFileCommand() {
    if (!session_.hasRaces()) {
        return;
    }
    dayExport(bets::DayExportKind::Csv, dialogFilter("CSVファイル(*.CSV)|*.CSV"),
              bets::csvFileName(session_.day()), QStringLiteral(".csv"));
}

void OutputCommands::bulkFileCommand() {
    // The bulk file is written only in developer mode and only with a day loaded.
    if (!session_.developerMode() || !session_.hasRaces()) {
        return;
    }
    dayExport(bets::DayExportKind::Bulk, dialogFilter("買い目一括ファイル(*.kmi)|*.kmi"),
              bets::bulkFileName(session_.day()), QStringLiteral(".kmi"));
}

// ---------------------------------------------------------------- printing

void OutputCommands::printCommand() {
    if (!session_.prediction()) {
        return;
    }
    const widgets::ChosenPrinter chosen =
        window_.prompts().printer(&window_, widgets::PrinterChoice::Dialog);
    if (chosen.cancelled) {
        return;
    }
    // A choice that was not cancelled but gave no valid printer gets the no-printer message
    // instead of a print.
    if (!chosen.printer || !chosen.printer->isValid()) {
        window_.prompts().message(&window_, QString::fromUtf8(kNoPrinterMessage));
        return;
    }
    printToPrinter(*chosen.printer);
}

void OutputCommands::printToPrinter(QPrinter& printer) {
    const std::vector<std::string> title = present::printTitleLines(*session_.prediction());
    // The sheet is drawn from the grid as shown under the prediction's title lines; a failed print
    // gets the same no-printer message.
    if (!printRaceSheet(printer, title, *window_.grid())) {
        window_.prompts().message(&window_, QString::fromUtf8(kNoPrinterMessage));
    }
}

// ---------------------------------------------------------------- newsletter

void OutputCommands::newsletterCommand() {
    const QString caption = QString::fromUtf8(kNewsletterFolderCaption);
    const QString folder = window_.prompts().folder(&window_, caption, QString());
    if (folder.isEmpty()) {
        return;
    }
    const std::filesystem::path file = session_.newsletterFile(pathOf(folder));
    // The overwrite question is asked only when the session's target file already exists, and
    // Cancel leaves it untouched.
    if (std::filesystem::exists(file) &&
        !window_.prompts().question(&window_, QString::fromUtf8(widgets::kOverwriteQuestion),
                                    QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)) {
        return;
    }
    window_.tell(session_.newsletterPass(pathOf(folder), window_.dayRuns().host()));
}

// ---------------------------------------------------------------- pace map

void OutputCommands::paceMapCommand() {
    if (paceMap_) {
        paceMap_->show();
        paceMap_->raise();
        paceMap_->activateWindow();
        return;
    }
    // The map opens at the main window's frame geometry and is registered as a companion of the
    // day runs.
    paceMap_ = new views::PaceMapWindow(window_.frameGeometry(), window_.prompts(), &window_);
    window_.dayRuns().addCompanion(paceMap_);
    paceMap_->setRace(session_.prediction());
    paceMap_->redraw();
    paceMap_->show();
}

// ---------------------------------------------------------------- gap map

void OutputCommands::gapMapCommand() {
    // The session can ask Yes or Cancel questions through this callback and run day work through
    // the runs host; its feedback is told even when no map comes back.
    session::Session::GapMapOpened opened = session_.openGapMap(
        [this](const std::string& question) {
            return window_.prompts().question(
                &window_, qs(question), QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        },
        window_.dayRuns().host());
    window_.tell(opened.feedback);
    if (opened.map) {
        showGapMap(std::move(*opened.map));
    }
}

void OutputCommands::showGapMap(bets::GapMap map) {
    // The window and its two connections are made only once, so repeated calls never connect the
    // signals twice.
    if (!gapMap_) {
        gapMap_ = new views::GapMapWindow(window_.prompts(), files_, &window_);
        window_.dayRuns().addCompanion(gapMap_);
        connect(gapMap_, &views::GapMapWindow::raceRequested, this,
                [this](int race) { window_.predictRace(race); });
        // The race is predicted first, so the detail opens for that horse within the requested
        // race.
        connect(gapMap_, &views::GapMapWindow::horseRequested, this, [this](int race, int horse) {
            window_.predictRace(race);
            window_.showDetail(horse, true);
        });
    }
    gapMap_->showMap(std::move(map));
    gapMap_->show();
    gapMap_->raise();
    gapMap_->activateWindow();
}

// ---------------------------------------------------------------- about

void OutputCommands::aboutCommand() {
    auto* about = new views::AboutBox(views::AboutBox::Use::About, &window_);
    // The box runs modally through prompts, which decides how exec is called.
    window_.prompts().runModal(*about, [about] { about->exec(); });
}

// ---------------------------------------------------------------- review

void OutputCommands::reviewCommand() {
    // The review reads the history: attached now if the start has not yet.
    window_.attachHistory();
    if (!review_) {
        review_ = new views::ReviewWindow(session_.reviewReader(), window_.prompts(),
                                          pathText(session_.home()), &window_);
        // The review window is deleted when the user closes it.
        review_->setAttribute(Qt::WA_DeleteOnClose);
    }
    review_->show();
    review_->raise();
    review_->activateWindow();
    // It refreshes on every command, even when it was already open, so it counts the current
    // history.
    review_->refresh();
}

} // namespace velmar::app
