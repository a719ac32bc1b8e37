#pragma once
// The save dialog of the files the program writes on request (bet, index,
// CSV and bulk files, the gap map's bet file): the proposed name in the
// folder used last, the default extension added when the user gives none,
// and "同名のファイルが存在します。上書きしてもよろしいですか？" before an
// existing file is replaced.

#include "widgets/prompts.h"

#include <QString>

class QWidget;

namespace velmar::widgets {

inline constexpr const char* kOverwriteQuestion =
    "同名のファイルが存在します。上書きしてもよろしいですか？";

class ExportFileChooser final {
  public:
    // `folder`: where the first dialog starts.
    ExportFileChooser(Prompts& prompts, QString folder);

    // The file to write; empty when the user cancels the dialog or a question.
    QString ask(QWidget* parent, const QString& title, const QString& filter,
                const QString& fileName, const QString& suffix);

  private:
    bool mayReplace(QWidget* parent, const QString& path);

    Prompts& prompts_;
    QString lastFolder_;
};

} // namespace velmar::widgets
