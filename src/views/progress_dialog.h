#pragma once
// The progress dialog: the small window shown while a run walks through every race
// of the day. Its abort button only raises a flag; the run reads the flag
// between two races, so the race being worked on is always finished.

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace velmar::views {

class ProgressDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // The one dialog that exists, or none.
    static ProgressDialog* current();

    QProgressBar* gauge() const { return gauge_; }
    QPushButton* abortButton() const { return abortButton_; }
    bool abortRequested() const { return abortRequested_; }
    void resetAbort() { abortRequested_ = false; }
    void setPosition(int percent);

  signals:
    void abortPressed();
    // The dialog is asked to close: its progress is no longer shown.
    void closing();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc does not close a running run

  private:
    QProgressBar* gauge_;
    QPushButton* abortButton_;
    bool abortRequested_ = false;
};

} // namespace velmar::views
