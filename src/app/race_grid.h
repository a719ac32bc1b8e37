#pragma once
// The main grid: the race shown by the session, row by row in the order of
// its sort, with the colours and borders of the prediction. The user-odds
// column offers its drop-down while editing is on. Header clicks never sort
// the grid itself: they go to the session.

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

  private:
    const engine::GridCell* predictedCell(int row, int col) const;

    const session::Session& session_;
};

} // namespace velmar::app
