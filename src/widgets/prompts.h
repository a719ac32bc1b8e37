#pragma once
// Prompts: everything a window asks or tells the user through the system's
// own dialogs (messages, questions, the web browser, file, folder and
// printer choices, modal windows, the beep). Every window is given one
// Prompts and never opens those dialogs itself, so a test answers in the
// user's place. DialogPrompts is the real one.

#include "session/feedback.h"

#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace velmar::widgets {

enum class MessageIcon { Information, Warning };

// Who asks before an existing file is replaced: the file dialog itself, or
// the caller after the dialog.
enum class OverwriteQuestion { ByDialog, ByCaller };

// How a print finds its printer: through the print dialog (which offers a
// PDF file when there is no printer), or the default printer without asking
// (the dialog all the same when there is no printer, rather than nothing).
enum class PrinterChoice { Dialog, DefaultPrinter };

struct ChosenPrinter {
    std::unique_ptr<QPrinter> printer; // none: no printer could be had, or cancelled
    bool cancelled = false;
};

class Prompts {
  public:
    virtual ~Prompts() = default;

    virtual void beep() = 0;
    // A message box titled by messageTitle(parent); "\r\n" breaks lines.
    virtual void message(QWidget* parent, const QString& text,
                         MessageIcon icon = MessageIcon::Information) = 0;
    // A question titled by messageTitle(parent) with `buttons`; true when the user answers `yes`.
    virtual bool question(QWidget* parent, const QString& text,
                          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton yes,
                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // In the web browser, never inside the program.
    virtual void openUrl(const QString& url) = 0;
    // File and folder dialogs; empty when the user cancels. `start` is a
    // folder, or a proposed file name (in a folder).
    virtual QString openFile(QWidget* parent, const QString& title, const QString& start,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& start,
                             const QString& filter, OverwriteQuestion overwrite) = 0;
    virtual QString folder(QWidget* parent, const QString& caption, const QString& start) = 0;
    virtual ChosenPrinter printer(QWidget* parent, PrinterChoice choice) = 0;
    // A modal window: `run` shows it and returns once it is gone.
    virtual void runModal(QWidget& window, const std::function<void()>& run) = 0;

  protected:
    Prompts() = default;
    Prompts(const Prompts&) = default;
    Prompts& operator=(const Prompts&) = default;
};

// The title of the boxes a window opens: the command under way in it (see
// CommandTitle), else the window's own title, else "Velmar".
QString messageTitle(const QWidget* parent);

// For as long as it lives, the boxes `window` opens are titled `title` (the
// command that opens them).
class CommandTitle {
  public:
    CommandTitle(QWidget* window, const QString& title);
    ~CommandTitle();
    CommandTitle(const CommandTitle&) = delete;
    CommandTitle& operator=(const CommandTitle&) = delete;

  private:
    QWidget* window_;
    QVariant before_;
};

// Tells the user what a command of the session asks for: the beep, then
// each message.
void tell(Prompts& prompts, QWidget* parent, const session::Feedback& feedback);

// The system's dialogs.
class DialogPrompts final : public Prompts {
  public:
    void beep() override;
    void message(QWidget* parent, const QString& text, MessageIcon icon) override;
    bool question(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton yes,
                  QMessageBox::StandardButton defaultButton) override;
    void openUrl(const QString& url) override;
    QString openFile(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& start,
                     const QString& filter, OverwriteQuestion overwrite) override;
    QString folder(QWidget* parent, const QString& caption, const QString& start) override;
    ChosenPrinter printer(QWidget* parent, PrinterChoice choice) override;
    void runModal(QWidget& window, const std::function<void()>& run) override;
};

} // namespace velmar::widgets
