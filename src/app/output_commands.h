#pragma once
// The output commands of the main window (bet file, external index file, CSV
// day file, developer bulk bet file, printing, newsletter pass), the pace map
// and about commands, and the progress dialog of every day-wide run. They are
// attached to the main window's actions by name and keep the secondary
// windows they own (pace map, progress dialog).

#include "app/main_window.h"
#include "bets/day_export.h"
#include "views/about_box.h"
#include "views/gap_map_window.h"
#include "views/pace_map_window.h"
#include "views/progress_dialog.h"
#include "widgets/export_file_chooser.h"

#include <QObject>
#include <QPointer>
#include <QPrinter>

namespace velmar::app {

class OutputCommands : public QObject {
    Q_OBJECT
  public:
    // Connects the commands to the window's actions; owned by the window.
    explicit OutputCommands(MainWindow& window);

    void betFileCommand();    // mnuVantage / popVantage
    void indexFileCommand();  // mnuGaibuShisu / popGaibuShisu
    void csvFileCommand();    // popCSV
    void bulkFileCommand();   // mnuBrimfast / popBrimfast (developer mode only)
    void printCommand();      // P2 / popPrint
    void newsletterCommand(); // mnuHtml / popHtml
    void paceMapCommand();    // mnuMap
    void aboutCommand();      // popVersion
    void gapMapCommand();     // tool button 8: the day's gap horses, created first when missing

    views::PaceMapWindow* paceMap() const { return paceMap_; }
    views::ProgressDialog* progressDialog() const { return progress_; }
    views::GapMapWindow* gapMap() const { return gapMap_; }

    // A day-wide run as the user sees it: the windows hidden, the progress
    // dialog shown, then the dialog closed, the remembered race predicted
    // again and the windows shown as before.
    struct RunState {
        MainWindow::HiddenWindows hidden;
        int rememberedRace = -1;
        bool paceMapOpen = false;
        bool gapMapOpen = false;
    };
    RunState beginRun();
    bets::DayRunCallbacks runCallbacks();
    void endRun(const RunState& state, bool predictRemembered = true);

  signals:
    // A progress dialog was opened for a run (tests press its abort button).
    void progressOpened(views::ProgressDialog* dialog);

  private:
    void dayExport(bets::DayExportKind kind, const QString& title, const QString& filter,
                   const QString& fileName, const QString& suffix);
    void openProgress();
    void closeProgress();
    void printToPrinter(QPrinter& printer);
    void showGapMap(const std::filesystem::path& file);

    MainWindow& window_;
    QPointer<views::ProgressDialog> progress_;
    QPointer<views::PaceMapWindow> paceMap_;
    QPointer<views::GapMapWindow> gapMap_;
    widgets::ExportFileChooser files_;
};

// The folder chooser's caption of the newsletter command.
inline constexpr const char* kNewsletterFolderCaption = "HTMLの出力先フォルダを選択してください";
inline constexpr const char* kNoPrinterMessage = "プリンタが取得できません。処理を中止します。";

} // namespace velmar::app
