#pragma once
// The detail window, "詳細情報": one runner of the race shown in
// full (profile, connections, prize money, pedigree, records, last five
// races). It keeps its own copy of what it shows of the race, so a new day
// or race elsewhere never leaves it reading freed data.

#include "data/race_day.h"
#include "engine/detail_texts.h"
#include "engine/prediction.h"
#include "widgets/markup_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

namespace velmar::views {

class DetailWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DetailWindow(QWidget* parent = nullptr);

    // Takes the runners of the race shown (their entries, horse lines and
    // hints); clearRace leaves the window without a race.
    void setRace(const data::RaceDay& day, const engine::Prediction& prediction);
    void clearRace();
    // Refills the runner list, selects horse n and fills it; shows the window
    // when bringForward is set.
    void showDetail(int horse, bool bringForward);
    void fillDetail(int index);

    QComboBox* runnerList() const { return runnerList_; }
    widgets::MarkupGrid* grid() const { return pastRaceGrid_; }
    QLabel* label(const QString& name) const;

  signals:
    void shownChanged(bool shown);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QLabel* addLabel(QWidget* parent, const QString& name, const QRect& rect, bool value);

    struct Runner {
        std::string entry;     // the runner list's text
        std::string horseLine; // the horse file's line
        std::string hint;      // the grid's hint text of the runner
        std::string chance;    // win chance, expected return and the model
    };
    std::vector<Runner> runners_;
    QComboBox* runnerList_;
    widgets::MarkupGrid* pastRaceGrid_;
    std::array<engine::PastRowColor, 5> rowColors_{};
    QPoint dragOffset_;
};

} // namespace velmar::views
