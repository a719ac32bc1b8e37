/*
 * Asks through Prompts for a file to write, starting in the folder chosen last, and confirms
 * before an existing file is replaced, including a file whose name only exists once the default
 * extension is added.
 */
#include "widgets/export_file_chooser.h"

#include <QDir>
#include <QFileInfo>

namespace velmar::widgets {

ExportFileChooser::ExportFileChooser(Prompts& prompts, QString folder)
    : prompts_(prompts), lastFolder_(std::move(folder)) {}

// True at once when nothing exists at path; otherwise the answer to the overwrite question, with
// Yes as the default button, decides.
bool ExportFileChooser::mayReplace(QWidget* parent, const QString& path) {
    return !QFileInfo::exists(path) ||
           prompts_.question(parent, QString::fromUtf8(kOverwriteQuestion),
                             QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
}

QString ExportFileChooser::ask(QWidget* parent, const QString& title, const QString& filter,
                               const QString& fileName, const QString& suffix) {
    const QString start = lastFolder_.isEmpty() ? fileName : QDir(lastFolder_).filePath(fileName);
    QString path = prompts_.saveFile(parent, title, start, filter, OverwriteQuestion::ByCaller);
    if (path.isEmpty() || !mayReplace(parent, path)) {
        return {};
    }
    // The folder is remembered before the extension check, so it is kept even if the second
    // question is cancelled.
    lastFolder_ = QFileInfo(path).absolutePath();
    if (QFileInfo(path).suffix().isEmpty()) {
        // The default extension; a file of that name is asked about too.
        path += suffix;
        // The suffix is appended as given, so "data" with ".csv" becomes "data.csv", and that name
        // gets its own check.
        if (!mayReplace(parent, path)) {
            return {};
        }
    }
    return path;
}

} // namespace velmar::widgets
