// The system's dialogs as the user meets them: Qt's own texts in Japanese on
// the buttons of real question boxes and in the real (Qt-drawn) file and
// print dialogs, and a print on the default printer that finds no printer
// offering the print dialog (with its PDF file) instead of doing nothing.

#include "widgets/prompts.h"
#include "widgets/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace velmar::widgets;

namespace {

// The texts of the labels and buttons a dialog shows.
QStringList shownTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisibleTo(dialog)) {
            texts << label->text();
        }
    }
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(dialog)) {
            texts << button->text();
        }
    }
    return texts;
}

// Runs `answer` on the modal dialog once it is open.
void whenModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        answer(dialog);
    });
}

} // namespace

class SystemDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void questionButtons_data();
    void questionButtons();
    void dialogTexts_data();
    void dialogTexts();

  private:
    DialogPrompts prompts_;
    QTemporaryDir dir_;
};

void SystemDialogsTest::initTestCase() {
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QVERIFY(dir_.isValid());
}

// The three kinds of question the program asks: yes or no, overwrite
// (yes or cancel) and the download notice (yes or abort).
void SystemDialogsTest::questionButtons_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("yes, no") << int(QMessageBox::Yes | QMessageBox::No)
                             << QStringList{"はい(&Y)", "いいえ(&N)"};
    QTest::newRow("overwrite") << int(QMessageBox::Yes | QMessageBox::Cancel)
                               << QStringList{"はい(&Y)", "キャンセル"};
    QTest::newRow("download notice")
        << int(QMessageBox::Yes | QMessageBox::Abort) << QStringList{"はい(&Y)", "中止"};
}

void SystemDialogsTest::questionButtons() {
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QStringList shown;
    whenModal([&shown](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons()) {
            shown << b->text();
        }
        box->button(QMessageBox::Yes)->click();
    });
    QVERIFY(prompts_.question(nullptr, "上書きしてもよろしいですか？",
                              QMessageBox::StandardButtons(buttons), QMessageBox::Yes,
                              QMessageBox::NoButton));
    std::sort(shown.begin(), shown.end());
    std::sort(texts.begin(), texts.end());
    QCOMPARE(shown, texts);
}

void SystemDialogsTest::dialogTexts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("save file") << "save"
                               << QStringList{"アドレス:", "ファイル名(&N):", "ファイルの種類:",
                                              "保存(&S)", "キャンセル"};
    QTest::newRow("open file") << "open"
                               << QStringList{"アドレス:", "ファイル名(&N):", "ファイルの種類:",
                                              "開く(&O)", "キャンセル"};
    QTest::newRow("default printer, none installed")
        << "default printer"
        << QStringList{"名前(&N):", "出力ファイル名(&F):", "印刷(&P)", "キャンセル"};
    QTest::newRow("print") << "print"
                           << QStringList{"名前(&N):", "出力ファイル名(&F):", "印刷(&P)",
                                          "キャンセル"};
}

void SystemDialogsTest::dialogTexts() {
    QFETCH(QString, kind);
    QFETCH(QStringList, texts);
    if (kind == "default printer" && (!QPrinterInfo::defaultPrinter().isNull() ||
                                      !QPrinterInfo::availablePrinters().isEmpty())) {
        QSKIP("this machine has a printer");
    }
    QStringList shown;
    whenModal([&shown](QWidget* dialog) {
        shown = shownTexts(dialog);
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    if (kind == "save") {
        prompts_.saveFile(nullptr, "保存", dir_.path(), "CSV (*.csv)", OverwriteQuestion::ByDialog);
    } else if (kind == "open") {
        prompts_.openFile(nullptr, "開く", dir_.path(), "LZH (*.lzh)");
    } else {
        const PrinterChoice choice =
            kind == "print" ? PrinterChoice::Dialog : PrinterChoice::DefaultPrinter;
        QVERIFY(prompts_.printer(nullptr, choice).cancelled);
    }
    for (const QString& text : texts) {
        QVERIFY2(shown.contains(text), qPrintable(text + " / " + shown.join('|')));
    }
    for (const char* english :
         {"&Save", "Save", "&Open", "Cancel", "Look in:", "File &name:", "&Print", "Print"}) {
        QVERIFY2(!shown.contains(english), english);
    }
}

QTEST_MAIN(SystemDialogsTest)
#include "system_dialogs_test.moc"
