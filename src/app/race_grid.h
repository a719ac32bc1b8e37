#pragma once
// The main grid: the race shown by the session, row by row in the order of
// its sort, with the colours and borders the presenter gives it. The
// user-odds column offers its drop-down while editing is on. Header clicks
// never sort the grid itself: they go to the session.

#include "present/race_grid.h"
#include "session/session.h"
#include "widgets/markup_grid.h"

namespace velmar::app {

class RaceGrid final : public widgets::MarkupGrid {
    Q_OBJECT
  public:
    explicit RaceGrid(const session::Session& session, QWidget* parent = nullptr);

    // Every cell of the race shown, and the sort marker.
    void showRows();
    // One column (or one cell) again after the session changed it.
    void showColumn(int col);
    void showCell(int row, int col);
    // The horse shown in grid row `row`; 0 outside the rows.
    int32_t horseAt(int row) const;

  private:
    // The grid of the session's race as the presenter draws it.
    void present();
    const present::GridCell* presentedCell(int row, int col) const;

    const session::Session& session_;
    present::MainGrid shown_;
};

} // namespace velmar::app
