#pragma once
// The main window's top panel: the tool buttons, the link to the product's
// page, the race pattern indicator, the race titles and the bet panel
// (quinella, trio and trifecta side by side).

#include "app/commands.h"
#include "engine/race_pattern.h"
#include "present/bet_panel.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <string>

namespace velmar::app {

class TopPanel final : public QWidget {
    Q_OBJECT
  public:
    // The buttons run the commands of `commands`.
    TopPanel(const CommandSet& commands, QWidget* parent = nullptr);

    // Title 1 gives up the end of the race name, never the post time, when
    // it is too long for its line.
    void showTitles(const std::string& title1, const std::string& title2);
    // The pattern lit; None: all dark.
    void showPattern(engine::RacePattern pattern);
    // Texts are set even for hidden groups: the printed sheet reads them.
    void showBetPanel(const present::BetPanel& panel);

  signals:
    // The boxes moved beside or under the titles with the window's width,
    // and the panel's height changed with them.
    void heightChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildButtons(const CommandSet& commands);
    void buildTitles();
    void buildBetPanel();
    void layOutBetPanel(const present::BetPanel& panel);

    int buttonsRight_ = 0; // x right of the shown tool buttons
    QLabel* title1_ = nullptr;
    QLabel* title2_ = nullptr;
    std::array<QLabel*, 4> patternLights_{};
    std::array<QLabel*, 19> betLabels_{};
    std::array<QString, 19> betTexts_{}; // as given; the labels show them laid out
    present::BetPanel panel_;            // the one shown
    bool below_ = false;                 // the boxes under the titles (narrow window)
    std::array<QFrame*, 4> betFrames_{};
};

} // namespace velmar::app
