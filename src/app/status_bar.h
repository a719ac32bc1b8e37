#pragma once
// The main window's status bar: the program's name, the text of the sort in
// force and the gauge of an import's extraction.

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace velmar::app {

class MainStatusBar final : public QStatusBar {
    Q_OBJECT
  public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    void setSortText(const QString& text);
    void setProgress(int percent);

  private:
    QLabel* caption_;
    QLabel* sort_;
    QProgressBar* gauge_;
};

} // namespace velmar::app
