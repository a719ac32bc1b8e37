// Qt's own print and file dialogs under the program's Japanese translation:
// every label, button, tab, group, list entry and column a user reads is
// Japanese, except names of printers and files.
#include "widgets/qt_translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// A word in Latin letters (mnemonic markers and unit symbols aside).
bool hasLatinWord(QString text) {
    // Removing ampersands first joins words split by a mnemonic marker, so "Pr&int" is caught as
    // "Print", while a "(&P)" suffix leaves a lone letter that the two-letter pattern ignores.
    text.remove(QLatin1Char('&'));
    // Only runs of two or more ASCII letters count, so a single letter such as the A of "A4" never
    // fails a text; static keeps each pattern compiled once across calls.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // Anchored and case-sensitive: a run passes only when it is exactly one of these, so "PDFs" or
    // "Pdf" still counts as a word.
    static const QRegularExpression allowed(QStringLiteral("^(PDF|mm|pt|pc|in|DD|CC)$"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        // The first disallowed run decides; "1 in = 25.4 mm" yields only "in" and "mm", so it
        // passes.
        if (!allowed.match(it.next().captured()).hasMatch()) {
            return true;
        }
    }
    return false;
}

// Every text of the dialog's widgets a user can bring to the screen, with
// where it was found; `skip` holds widgets whose entries are names.
QStringList englishTexts(const QWidget& dialog, const QList<const QWidget*>& skip) {
    QStringList found;
    // Each hit records class name, object name and text, so the failure message shows where it was
    // found, e.g. "QPushButton ok: OK" (two letters, not allowed).
    const auto check = [&](const QObject* where, const QString& text) {
        if (hasLatinWord(text)) {
            found << where->metaObject()->className() + QStringLiteral(" ") + where->objectName() +
                         QStringLiteral(": ") + text;
        }
    };
    // The title belongs to the dialog itself, not to any child, so it is checked separately.
    check(&dialog, dialog.windowTitle());
    // findChildren searches recursively and includes hidden widgets, so texts on closed tabs or
    // folded parts are checked too.
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        // A null entry in skip matches no child and so skips nothing.
        if (skip.contains(w)) {
            continue;
        }
        // A widget matches at most one branch; widgets of other types, such as line edits or spin
        // boxes, contribute nothing.
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            check(label, label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            check(button, button->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            check(group, group->title());
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            // Every tab is read, not just the current one.
            for (int i = 0; i < tabs->count(); ++i) {
                check(tabs, tabs->tabText(i));
            }
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // Every entry is read, though the popup list is closed.
            for (int i = 0; i < combo->count(); ++i) {
                check(combo, combo->itemText(i));
            }
        }
    }
    return found;
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before all tests; the translations must be on the application before any dialog is
    // built.
    void initTestCase() { QVERIFY(velmar::widgets::installQtTranslations(*qApp)); }

    void printDialogIsJapanese() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The printer writes PDF to a file inside the temporary folder, which is removed with
        // `dir` when the test ends.
        printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
        QPrintDialog dialog(&printer);
        dialog.show();
        // Waiting until the window is exposed lets the dialog finish its setup before its children
        // are read.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The options part (copies, duplex, colour) opens with its button.
        for (auto* button : dialog.findChildren<QAbstractButton*>()) {
            // The match is on the text, so this only finds the button if its translated text still
            // ends with ">>".
            if (button->text().endsWith(QLatin1String(">>"))) {
                button->click();
            }
        }
        // The printer list holds names of installed printers.
        const QList<const QWidget*> names{dialog.findChild<QComboBox*>(QStringLiteral("printers"))};
        const QStringList english = englishTexts(dialog, names);
        // On failure every English text found is printed, one per line.
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
        // The duplex choices are among what was checked.
        auto* longSide = dialog.findChild<QAbstractButton*>(QStringLiteral("duplexLong"));
        // Checked first so a missing button fails the test instead of being dereferenced.
        QVERIFY(longSide);
        QCOMPARE(longSide->text(), QStringLiteral("長辺綴じ"));
    }

    void fileDialogIsJapanese() {
        QTemporaryDir dir;
        // A folder and an empty file give the listing one row of each kind; the file is closed at
        // once since only its existence matters.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("races")));
        QFile file(dir.filePath(QStringLiteral("day.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFileDialog dialog(nullptr, QString(), dir.path());
        // Qt's own widget dialog is needed, since a native one has no child widgets to inspect.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Detail view shows the tree with its column headers.
        dialog.setViewMode(QFileDialog::Detail);
        // The model is found before show so the spy is connected before loading starts.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Loading may already have finished during show; otherwise wait for the signal.
        QVERIFY(loaded.count() > 0 || loaded.wait());

        // The folder list of "look in" holds paths: names of files.
        const QList<const QWidget*> names{
            dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"))};
        QStringList english = englishTexts(dialog, names);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        // Column titles come from the model, not from any widget, so englishTexts cannot see them.
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString header = model->headerData(c, Qt::Horizontal).toString();
            if (hasLatinWord(header)) {
                english << QStringLiteral("column: ") + header;
            }
        }
        // Column 2 of QFileSystemModel is the type column.
        const QModelIndex folder = model->index(dir.filePath(QStringLiteral("races")), 2);
        QCOMPARE(folder.data().toString(), QStringLiteral("フォルダ"));
        // Reported after the type check, covering both widget texts and column titles.
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }
};

// A full QApplication is needed because the test shows widgets.
QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
