#pragma once
// The main window's status bar: what the last command did (a day read, a
// file written), the text of the sort in force, the user-odds mode while it
// is on, and the gauge of an import while it runs.

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace velmar::app {

class MainStatusBar final : public QStatusBar {
    Q_OBJECT
  public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    // Stays until the next one.
    void setEventText(const QString& text);
    void setSortText(const QString& text);
    void setUserOddsMode(bool on);
    // The gauge shows while an import runs: begin, percentages, end.
    void beginProgress(const QString& text);
    void setProgress(int percent);
    void endProgress();

  private:
    QLabel* event_;
    QLabel* sort_;
    QLabel* userOdds_;
    QProgressBar* gauge_;
};

} // namespace velmar::app
