#pragma once
// Prompts for the desktop tests: writes down everything a window asks or
// tells the user, and answers from queues, one per kind of request, taken in
// order. An empty queue answers as a user who cancels: No, no file, no
// folder, no printer; a modal window is then not run at all.

#include "widgets/prompts.h"

#include <QList>
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmar::testing {

class RecordingPrompts final : public widgets::Prompts {
  public:
    struct FileRequest {
        QString title; // or the folder dialog's caption
        QString start;
        QString filter;
    };

    // What was asked and told, in order.
    int beeps = 0;
    QStringList messages;
    QList<QPointer<QWidget>> messageParents; // the window each message belongs to
    QStringList questions;
    QStringList urls;
    QList<FileRequest> openRequests;
    QList<FileRequest> saveRequests;
    QList<FileRequest> folderRequests;
    QList<widgets::PrinterChoice> printerRequests;
    QList<QPointer<QWidget>> modalWindows;

    // The answers.
    QList<bool> answers;
    QStringList openAnswers;
    QStringList saveAnswers;
    QStringList folderAnswers;
    // Each makes the printer of one print; it may return none (no printer).
    QList<std::function<std::unique_ptr<QPrinter>()>> printers;
    // Each runs one modal window in the user's place (instead of its own loop).
    QList<std::function<void(QWidget&)>> modalRuns;
    // Looks at the windows while a message or a question is up.
    std::function<void(const QString& text)> whileShown;

    // A printer writing a PDF file.
    static std::function<std::unique_ptr<QPrinter>()> pdfPrinter(const QString& file) {
        return [file] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            return printer;
        };
    }

    void beep() override { ++beeps; }
    void message(QWidget* parent, const QString& text, widgets::MessageIcon) override {
        messages << text;
        messageParents << QPointer<QWidget>(parent);
        if (whileShown) {
            whileShown(text);
        }
    }
    bool question(QWidget*, const QString& text, QMessageBox::StandardButtons,
                  QMessageBox::StandardButton, QMessageBox::StandardButton) override {
        questions << text;
        if (whileShown) {
            whileShown(text);
        }
        return !answers.isEmpty() && answers.takeFirst();
    }
    void openUrl(const QString& url) override { urls << url; }
    QString openFile(QWidget*, const QString& title, const QString& start,
                     const QString& filter) override {
        openRequests.append({title, start, filter});
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget*, const QString& title, const QString& start, const QString& filter,
                     widgets::OverwriteQuestion) override {
        saveRequests.append({title, start, filter});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString folder(QWidget*, const QString& caption, const QString& start) override {
        folderRequests.append({caption, start, QString()});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    widgets::ChosenPrinter printer(QWidget*, widgets::PrinterChoice choice) override {
        printerRequests << choice;
        widgets::ChosenPrinter chosen;
        if (printers.isEmpty()) {
            chosen.cancelled = true;
        } else {
            chosen.printer = printers.takeFirst()();
        }
        return chosen;
    }
    void runModal(QWidget& window, const std::function<void()>&) override {
        modalWindows << QPointer<QWidget>(&window);
        if (!modalRuns.isEmpty()) {
            modalRuns.takeFirst()(window);
        }
    }
};

} // namespace velmar::testing
