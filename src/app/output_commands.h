#pragma once
// The output commands of the main window (bet file, external index file, CSV
// day file, developer bulk bet file, printing, newsletter pass), the pace map,
// gap map, review and about commands. They are attached to the main window's
// commands and keep the secondary windows they open (pace map, gap map, review),
// which go out of sight during day-wide runs.

#include "app/main_window.h"
#include "bets/day_export.h"
#include "views/gap_map_window.h"
#include "views/pace_map_window.h"
#include "views/review_window.h"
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

    void betFileCommand();
    void indexFileCommand();
    void csvFileCommand();
    void bulkFileCommand(); // developer mode only
    void printCommand();
    void newsletterCommand();
    void paceMapCommand();
    void aboutCommand();
    void gapMapCommand(); // the day's gap horses, created first when missing
    void reviewCommand(); // the review window

  private:
    void dayExport(bets::DayExportKind kind, const QString& filter, const std::string& fileName,
                   const QString& suffix);
    void printToPrinter(QPrinter& printer);
    void showGapMap(bets::GapMap map);

    MainWindow& window_;
    session::Session& session_;
    QPointer<views::PaceMapWindow> paceMap_;
    QPointer<views::GapMapWindow> gapMap_;
    QPointer<views::ReviewWindow> review_;
    widgets::ExportFileChooser files_;
};

// The folder chooser's caption of the newsletter command.
inline constexpr const char* kNewsletterFolderCaption = "HTMLの出力先フォルダを選択してください";
inline constexpr const char* kNoPrinterMessage = "プリンタが取得できません。処理を中止します。";

} // namespace velmar::app
