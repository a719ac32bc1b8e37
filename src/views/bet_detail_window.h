#pragma once
// The bet-detail window, "買い目の詳細": every ticket of the race shown as
// read-only text, the race title in its status bar, and commands to save the
// text (CP932, CR LF) or copy the selection.

#include "data/result.h"
#include "widgets/prompts.h"

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace velmar::views {

class BetDetailWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit BetDetailWindow(widgets::Prompts& prompts, QWidget* parent = nullptr);

    // Status bar title and text lines (UTF-8 texts from the core).
    void setBetText(const std::string& title, const std::vector<std::string>& lines);
    QString statusText() const;
    QStringList memoLines() const;
    QPlainTextEdit* memo() const { return memo_; }

    // The save command: asks for the file (default name from the status
    // text) and writes the text.
    void saveCommand();
    // Writes the text lines as CP932 text with CR LF line ends, replacing the
    // file in one piece; the error is the caller's to show.
    Status saveTo(const QString& path) const;
    void copySelection();

  signals:
    void shownChanged(bool shown);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    widgets::Prompts& prompts_;
    QPlainTextEdit* memo_;
    QLabel* statusLabel_;
};

} // namespace velmar::views
