#pragma once
// The gap horse map, "単勝ＧＡＰホースMAP". The day's gap file as a
// grid of venues, race links and horse links, and one button that writes win
// and place tickets on every listed horse into a Vantage bet file.

#include "bets/gap_map.h"
#include "widgets/export_file_chooser.h"
#include "widgets/frame_size.h"
#include "widgets/markup_grid.h"
#include "widgets/prompts.h"

#include <QToolButton>
#include <QWidget>

namespace velmar::views {

class GapMapWindow : public QWidget {
    Q_OBJECT
  public:
    // The bulk bet file is asked for through `files` (shared with the exports).
    GapMapWindow(widgets::Prompts& prompts, widgets::ExportFileChooser& files,
                 QWidget* parent = nullptr);

    // Shows a map of the loaded day.
    void showMap(bets::GapMap map);

    widgets::MarkupGrid* grid() const { return grid_; }
    QToolButton* bulkBetButton() const { return bulkBetButton_; }
    const bets::GapMap& map() const { return map_; }

    // The bulk win/place bet file (bulkBetButton).
    void bulkBetFileCommand();

  signals:
    void raceRequested(int race);
    void horseRequested(int race, int horse);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void onAnchor(int row, int col, const QString& value);

    widgets::Prompts& prompts_;
    widgets::ExportFileChooser& files_;
    widgets::MarkupGrid* grid_;
    QToolButton* bulkBetButton_;
    bets::GapMap map_;
    widgets::FrameSize* frame_;
    bool placed_ = false; // its position is decided with the first file's height
};

} // namespace velmar::views
