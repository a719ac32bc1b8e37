/*
 * Builds the bet-detail window around a read-only, unwrapped text memo and routes its menu items
 * and toolbar buttons to the same save and copy commands. setBetText fills the status label and
 * the memo; saveCommand takes the default file name from that status text and writes the memo's
 * lines out through saveTo. Closing only hides the window, and each show or hide is reported
 * through shownChanged.
 */
#include "views/bet_detail_window.h"

#include "bets/bet_text.h"
#include "data/atomic_writer.h"
#include "data/sjis.h"
#include "widgets/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace velmar::views {

using widgets::pathOf;
using widgets::qs;
using widgets::utf8;

BetDetailWindow::BetDetailWindow(widgets::Prompts& prompts, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts), memo_(new QPlainTextEdit(this)), statusLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("betDetailWindow"));
    setWindowTitle(QStringLiteral("買い目の詳細"));

    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setReadOnly(true);
    // No wrapping: each text line stays one row, and memoLines splits the text back on the same
    // newlines.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("IPAGothic"));
    // The style hint asks for a fixed-pitch substitute when the named face is not found.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    memo_->setFont(font);
    setCentralWidget(memo_);

    auto* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    auto* save = fileMenu->addAction(QStringLiteral("テキストファイルとして保存(&S)..."));
    save->setObjectName(QStringLiteral("saveAction"));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    fileMenu->addSeparator();
    auto* close = fileMenu->addAction(QStringLiteral("買い目の詳細を閉じる(&X)"));
    close->setObjectName(QStringLiteral("closeAction"));
    // Esc closes it too, as it does every secondary window.
    close->setShortcuts({QKeySequence(QStringLiteral("Ctrl+F4")), QKeySequence(Qt::Key_Escape)});
    auto* editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    auto* copy = editMenu->addAction(QStringLiteral("選択範囲をコピー(&C)"));
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    auto* selectAll = editMenu->addAction(QStringLiteral("すべて選択(&A)"));
    selectAll->setObjectName(QStringLiteral("selectAllAction"));
    selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    connect(save, &QAction::triggered, this, &BetDetailWindow::saveCommand);
    // Close hides the window instead of deleting it, so the same window is shown again later and
    // hideEvent reports it.
    connect(close, &QAction::triggered, this, &QWidget::hide);
    connect(copy, &QAction::triggered, this, &BetDetailWindow::copySelection);
    connect(selectAll, &QAction::triggered, memo_, &QPlainTextEdit::selectAll);

    // The toolbar buttons trigger the same slots as the menu items, so both paths save and copy
    // alike.
    auto* tools = addToolBar(QStringLiteral("tool"));
    tools->setMovable(false);
    auto* saveButton = tools->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                        QStringLiteral("保存"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setToolTip(QStringLiteral("保存"));
    auto* copyButton = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                        QStringLiteral("選択範囲をコピー"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    copyButton->setToolTip(QStringLiteral("選択範囲をコピー"));
    connect(saveButton, &QAction::triggered, this, &BetDetailWindow::saveCommand);
    connect(copyButton, &QAction::triggered, this, &BetDetailWindow::copySelection);

    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusBar()->addWidget(statusLabel_, 1);
    statusBar()->setSizeGripEnabled(false);

    setFixedSize(392, 443);
}

void BetDetailWindow::setBetText(const std::string& title, const std::vector<std::string>& lines) {
    statusLabel_->setText(qs(title));
    QStringList list;
    for (const auto& line : lines) {
        list << qs(line);
    }
    // Lines are joined with a bare newline here; the file's line ends are settled only when
    // saving.
    memo_->setPlainText(list.join(QLatin1Char('\n')));
}

QString BetDetailWindow::statusText() const {
    return statusLabel_->text();
}

QStringList BetDetailWindow::memoLines() const {
    const QString text = memo_->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo yields an empty list and
    // a save writes no lines.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

Status BetDetailWindow::saveTo(const QString& path) const {
    std::vector<std::string> lines;
    for (const auto& line : memoLines()) {
        // The memo's QString lines go back to UTF-8, the form data::sjisLines takes.
        lines.push_back(utf8(line));
    }
    return data::writeFileAtomic(pathOf(path), data::sjisLines(lines));
}

void BetDetailWindow::saveCommand() {
    const QString title = QStringLiteral("買い目をテキストファイルとして保存");
    const QString filter = QStringLiteral("テキストファイル(*.txt)");
    // The default name is derived from the title in the status bar, that is, the last title given
    // to setBetText.
    const QString name = qs(bets::betTextFileName(utf8(statusText())));
    const QString path =
        prompts_.saveFile(this, title, name, filter, widgets::OverwriteQuestion::ByDialog);
    // An empty path ends the command without writing anything.
    if (path.isEmpty()) {
        return;
    }
    // A failed write is only shown as a warning; the memo stays as it was.
    if (const Status saved = saveTo(path); !saved) {
        prompts_.message(this, qs(saved.error().message), widgets::MessageIcon::Warning);
    }
}

void BetDetailWindow::copySelection() {
    memo_->copy();
}

void BetDetailWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Emitted after the base handler, so a listener sees the window's new visibility.
    emit shownChanged(true);
}

void BetDetailWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    emit shownChanged(false);
}

} // namespace velmar::views
