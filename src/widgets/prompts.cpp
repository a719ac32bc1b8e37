/*
 * Shows prompts through Qt's standard dialogs and picks the titles of message boxes.
 * `messageTitle` looks at the parent's top-level window and takes, in this order, a title set by a
 * live `CommandTitle`, then the window title, then `kTitle`. `CommandTitle` is scoped: it stores
 * the title as a window property and puts back the earlier value when destroyed, so nested
 * commands restore the outer title. `tell` turns a core `Feedback` into a beep followed by its
 * messages in order.
 */
#include "widgets/prompts.h"

#include "widgets/qt_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace velmar::widgets {

namespace {

const QString kTitle = QStringLiteral("Velmar");
// The property is stored on the top-level window, so any widget inside it finds the title through
// `window()`.
const char* const kCommandTitle = "velmarCommandTitle";

// The texts of the core break lines with CR LF; a message box wants LF.
QString shown(const QString& text) {
    QString s = text;
    // For example, "a\r\nb" becomes "a\nb"; a lone CR is left as it is.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

QString messageTitle(const QWidget* parent) {
    if (!parent) {
        return kTitle;
    }
    const QWidget* window = parent->window();
    const QString command = window->property(kCommandTitle).toString();
    if (!command.isEmpty()) {
        return command;
    }
    return window->windowTitle().isEmpty() ? kTitle : window->windowTitle();
}

CommandTitle::CommandTitle(QWidget* window, const QString& title)
    : window_(window->window()), before_(window_->property(kCommandTitle)) {
    window_->setProperty(kCommandTitle, title);
}

CommandTitle::~CommandTitle() {
    window_->setProperty(kCommandTitle, before_);
}

void tell(Prompts& prompts, QWidget* parent, const session::Feedback& feedback) {
    if (feedback.beep) {
        // The beep comes before the first message box, which would block until dismissed.
        prompts.beep();
    }
    for (const std::string& message : feedback.messages) {
        prompts.message(parent, qs(message));
    }
}

void DialogPrompts::beep() {
    QApplication::beep();
}

void DialogPrompts::message(QWidget* parent, const QString& text, MessageIcon icon) {
    // Any icon other than Warning is shown as information.
    if (icon == MessageIcon::Warning) {
        QMessageBox::warning(parent, messageTitle(parent), shown(text));
    } else {
        QMessageBox::information(parent, messageTitle(parent), shown(text));
    }
}

bool DialogPrompts::question(QWidget* parent, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton yes,
                             QMessageBox::StandardButton defaultButton) {
    // True only when the clicked button equals `yes`; closing the box or any other button gives
    // false.
    return QMessageBox::question(parent, messageTitle(parent), shown(text), buttons,
                                 defaultButton) == yes;
}

void DialogPrompts::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

QString DialogPrompts::openFile(QWidget* parent, const QString& title, const QString& start,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString DialogPrompts::saveFile(QWidget* parent, const QString& title, const QString& start,
                                const QString& filter, OverwriteQuestion overwrite) {
    // With ByCaller the dialog never asks about overwriting, and the caller must ask instead.
    const QFileDialog::Options options = overwrite == OverwriteQuestion::ByCaller
                                             ? QFileDialog::DontConfirmOverwrite
                                             : QFileDialog::Options();
    return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, options);
}

QString DialogPrompts::folder(QWidget* parent, const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

ChosenPrinter DialogPrompts::printer(QWidget* parent, PrinterChoice choice) {
    ChosenPrinter chosen;
    chosen.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Counts as no printer only when there is neither a default printer nor any available one.
    const bool noPrinter =
        QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinters().isEmpty();
    if (choice == PrinterChoice::DefaultPrinter && !noPrinter) {
        // Returned without a dialog, so this unconfigured printer prints to the system default.
        return chosen;
    }
    if (noPrinter) {
        // No printer at all: the dialog still offers a PDF file.
        chosen.printer->setOutputFormat(QPrinter::PdfFormat);
    }
    QPrintDialog dialog(chosen.printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        // On cancel the printer is dropped: `printer` is null and `cancelled` is set.
        chosen.printer.reset();
        chosen.cancelled = true;
    }
    return chosen;
}

void DialogPrompts::runModal(QWidget&, const std::function<void()>& run) {
    // Runs the callback at once, on the caller's stack.
    run();
}

} // namespace velmar::widgets
