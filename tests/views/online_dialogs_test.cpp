// The sign-in, proxy and download dialogs driving the download sequence
// against the loopback test service.

#include "data/sjis.h"
#include "online/password_cipher.h"
#include "support/files.h"
#include "support/recording_prompts.h"
#include "support/text_fits.h"
#include "test_service.h"
#include "views/download_dialog.h"
#include "views/options_dialog.h"
#include "views/sign_in_dialog.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmar::views {
namespace {

namespace fs = std::filesystem;
using online::test::TempDir;
using online::test::TestService;
using widgets::pathText;
using widgets::qs;

// One QApplication serves every test in this binary: SetUp runs once before the first test and
// TearDown once after the last, so dialogs can be built in any test without their own application
// object.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Settings go to a private folder.
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // here rather than locals that would die when SetUp returns.
        static int argc = 1;
        static char name[] = "online_dialogs_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The application is destroyed explicitly here, after the last test, while config_ and its
    // settings folder still exist.
    void TearDown() override { app_.reset(); }

  private:
    TempDir config_;
    std::unique_ptr<QApplication> app_;
};
// Registering at static initialisation makes the environment run without a custom main; gtest
// takes ownership of the new object, and the pointer is kept only for this side effect.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Catalogue the test service publishes, with CRLF line ends: auth URLs per provider, guest and
// member data bases, and three offers. The tests expect the second PATHB and PRICE entries for a
// member: hb101010 lists under m/ at 200, shown as 210円, and j101010 at 30, shown as 31円.
// od101010, under fail9/, is the archive the stopped-run test expects to fail.
const char* kCatalogue = "[SITE_AUTH]\r\nURLB=@HOST@/auth/biglobe\r\nURLN=@HOST@/auth/nifty\r\n"
                         "[SITE_DATA_GUEST]\r\nURLB=@HOST@/data/guest/\r\n"
                         "[SITE_DATA_MEMBER]\r\nURLB=@HOST@/data/member/\r\n"
                         "[SYUTSUBA+KYOUSOUBA_ALL]\r\nPATHB=g/,m/\r\nPRICE=300,200\r\n"
                         "FILE=hb101010.lzh\r\n"
                         "[SUNDBL_SYUTSUBA+KYOUSOUBA]\r\nPATHB=fail9/\r\nPRICE=150\r\n"
                         "FILE=od101010.lzh\r\n"
                         "[OZZ]\r\nPATHB=o/\r\nPRICE=100,30\r\nFILE=j101010.lzh\r\n";

// The settings store itself, as the installed program's file holds it.
std::unique_ptr<QSettings> rawSettings() {
    // Returned as a unique_ptr so a caller can clear, set and sync, then drop it before a dialog
    // reads the same store.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("qv"));
}

// Every key the dialogs keep sits under "Data/"; an unset key yields an invalid QVariant, which
// the tests use to check that nothing was stored.
QVariant stored(const QString& key) {
    return rawSettings()->value(QStringLiteral("Data/") + key);
}

// Each test starts from an empty settings store and a fresh home folder; the session records
// imports instead of performing them, and prompts records every message and question.
class OnlineDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        auto s = rawSettings();
        // Clearing and syncing first keeps options stored by an earlier test from reaching dialogs
        // that read the store when they are built.
        s->clear();
        s->sync();
        session.home = home.path();
        // Imports are only recorded, so a test can compare the exact archive paths handed over.
        session.importArchive = [this](const fs::path& p) { imports.push_back(p); };
    }

    // Starts the loopback service and points the stored catalogue URL and CA file at it; it must
    // run before a dialog signs in, since the dialogs find the service only through these
    // settings.
    void useService() {
        service = std::make_unique<TestService>();
        service->putCatalogue("settei.txt", kCatalogue);
        auto s = rawSettings();
        s->setValue(QStringLiteral("Data/CatalogueURL"), qs(service->http("/cat/settei.txt")));
        s->setValue(QStringLiteral("Data/CAFile"), qs(service->caFile()));
        s->sync();
    }

    TempDir home;
    velmar::testing::RecordingPrompts prompts;
    // prompts is declared before session, so it is already constructed when the session takes it.
    OnlineSession session{prompts};
    std::unique_ptr<TestService> service;
    std::vector<fs::path> imports;
};

// OK stays disabled until a provider is chosen and both the user ID and the password are
// non-empty; removing either again disables it.
TEST_F(OnlineDialogs, SignInEnablingRuleAndStoredData) {
    {
        SignInDialog dialog(session);
        EXPECT_EQ(dialog.windowTitle(), "ユーザー認証");
        // With an empty store no provider is preselected.
        EXPECT_EQ(dialog.providerList()->currentIndex(), -1);
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.providerList()->setCurrentIndex(0);
        dialog.userIdEdit()->setText("id");
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        dialog.passwordEdit()->setText("pw");
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        dialog.userIdEdit()->clear();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        EXPECT_FALSE(dialog.waitMessage()->isVisibleTo(&dialog));
    }
    struct Row {
        QString password;
        QString shown;
        QStringList messages;
    };
    // A password enciphered by encryptPassword is shown deciphered; a value that cannot be
    // deciphered shows an empty field and reports the cipher's error once; an empty stored value
    // shows empty with no message.
    const Row rows[] = {
        {qs(*online::encryptPassword("パスワード")), "パスワード", {}},
        {"AAAA", "", {"Rijndael: Input not valid - too short"}},
        {"", "", {}},
    };
    for (const Row& r : rows) {
        prompts.messages.clear();
        auto s = rawSettings();
        s->setValue("Data/Provider", 1);
        s->setValue("Data/UserID", "abc");
        s->setValue("Data/Password", r.password);
        s->sync();
        SignInDialog dialog(session);
        // Stored provider index 1 selects the second entry, "@nifty".
        EXPECT_EQ(dialog.providerList()->currentText(), "@nifty");
        EXPECT_EQ(dialog.userIdEdit()->text(), "abc");
        EXPECT_EQ(dialog.passwordEdit()->text(), r.shown);
        EXPECT_EQ(prompts.messages, r.messages);
        // Provider and user ID are set, so OK follows only whether a password was shown.
        EXPECT_EQ(dialog.okButton()->isEnabled(), !r.shown.isEmpty());
    }
}

// Cancel leaves the session's proxy untouched; OK copies all four fields, an emptied user ID
// included.
TEST_F(OnlineDialogs, ProxyDialogCopiesOnOkOnly) {
    session.proxy = {"proxy.example", 8080, "u", "p"};
    {
        OptionsDialog dialog(session.proxy);
        EXPECT_EQ(dialog.addressEdit()->text(), "proxy.example");
        EXPECT_EQ(dialog.portEdit()->value(), 8080);
        dialog.addressEdit()->setText("other");
        dialog.cancelButton()->click();
    }
    EXPECT_EQ(session.proxy.host, "proxy.example");
    OptionsDialog dialog(session.proxy);
    dialog.addressEdit()->setText("other");
    dialog.portEdit()->setValue(3128);
    dialog.userIdEdit()->setText("");
    dialog.passwordEdit()->setText("secret");
    dialog.okButton()->click();
    EXPECT_EQ(session.proxy.host, "other");
    EXPECT_EQ(session.proxy.port, 3128);
    EXPECT_EQ(session.proxy.user, "");
    EXPECT_EQ(session.proxy.password, "secret");
}

// The options of the main window: a CA file must exist and hold a PEM
// certificate, a history server must answer; otherwise the user is told,
// nothing is stored and the dialog stays open. Esc stores nothing either.
TEST_F(OnlineDialogs, TheHistoryServersPasswordIsKeptEncipheredAndShownAgain) {
    // Mixing ASCII and Japanese makes the round trip cover non-ASCII UTF-8 bytes.
    const QString plain = QStringLiteral("s3cret-パス");
    {
        auto s = rawSettings();
        s->clear();
        s->sync();
    }
    {
        // The three-argument form also shows the history and CA fields; with the server and CA
        // file left empty the checks pass and OK accepts.
        OptionsDialog dialog(session.proxy, home.path(), prompts);
        dialog.historyUserEdit()->setText(QStringLiteral("VELMAR"));
        dialog.historyPasswordEdit()->setText(plain);
        EXPECT_EQ(dialog.historyPasswordEdit()->echoMode(), QLineEdit::Password);
        dialog.okButton()->click();
        // On failure the recorded messages say why the dialog refused.
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << prompts.messages.join('|').toStdString();
    }
    EXPECT_EQ(stored("HistoryUser").toString(), QStringLiteral("VELMAR"));
    const QString kept = stored("HistoryPassword").toString();
    // The stored value must not hold the plain text, yet decryptPassword must give back its exact
    // UTF-8 bytes.
    EXPECT_FALSE(kept.contains(QStringLiteral("s3cret")));
    auto back = online::decryptPassword(widgets::utf8(kept));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, widgets::utf8(plain));
    // A new dialog reads the stored user and deciphers the password into its field.
    OptionsDialog again(session.proxy, home.path(), prompts);
    EXPECT_EQ(again.historyUserEdit()->text(), QStringLiteral("VELMAR"));
    EXPECT_EQ(again.historyPasswordEdit()->text(), plain);
}

// Each row starts from an empty store and an empty proxy, fills in the proxy, server and CA file,
// and presses OK; a row with a message must be refused, one without must be kept.
TEST_F(OnlineDialogs, StoredOptionsAreTriedBeforeTheyAreKept) {
    const fs::path notThere = home.path() / "missing.pem";
    const fs::path notPem = home.path() / "notes.pem";
    std::ofstream(notPem) << "not a certificate\n";
    // PEM armour around bytes that are no certificate.
    const fs::path emptyArmour = home.path() / "armour.pem";
    std::ofstream(emptyArmour)
        << "-----BEGIN CERTIFICATE-----\nMAMCAQE=\n-----END CERTIFICATE-----\n";
    TestService ca; // its CA file is a real one
    // A host with a path that does not exist, so the history database cannot be reached.
    const std::string server = "127.0.0.1:/nonexistent/QV.FDB";
    struct Row {
        const char* name;
        std::string server;
        std::string caFile;
        std::string message; // empty: kept
    };
    const std::vector<Row> rows = {
        {"missing CA file", "", notThere.string(),
         "CA証明書ファイルが見つかりません: " + notThere.string()},
        {"CA file without a certificate", "", notPem.string(),
         "CA証明書ファイルに証明書（PEM形式）がありません: " + notPem.string()},
        {"PEM armour around no certificate", "", emptyArmour.string(),
         "CA証明書ファイルに証明書（PEM形式）がありません: " + emptyArmour.string()},
        {"history server that does not answer", server, "",
         "履歴データベースのサーバーに接続できません: " + server + "\r\n"},
        {"a real CA file, the home's history", "", ca.caFile(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            auto s = rawSettings();
            s->clear();
            s->sync();
        }
        prompts.messages.clear();
        session.proxy = {};
        OptionsDialog dialog(session.proxy, home.path(), prompts);
        dialog.show();
        // The labels are checked only after the window is exposed, once the layout has its real
        // sizes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(velmar::testing::cutLabels(dialog).join('|').toStdString(), "");
        dialog.addressEdit()->setText("proxy.example");
        dialog.historyServerEdit()->setText(qs(row.server));
        dialog.caFileEdit()->setText(qs(row.caFile));
        dialog.okButton()->click();
        // Kept: accepted with no message, both options stored as typed, and the proxy copied into
        // the session.
        if (row.message.empty()) {
            EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(stored("CAFile").toString(), qs(row.caFile));
            EXPECT_EQ(stored("HistoryServer").toString(), qs(row.server));
            EXPECT_EQ(session.proxy.host, "proxy.example");
        } else {
            // Exactly one message; only its start is compared, so any text after the expected part
            // is allowed.
            ASSERT_EQ(prompts.messages.size(), 1);
            EXPECT_TRUE(prompts.messages[0].startsWith(qs(row.message)))
                << prompts.messages[0].toStdString();
            EXPECT_TRUE(dialog.isVisible());
            // A refused check stores neither option and does not copy the proxy, even though the
            // address was typed.
            EXPECT_FALSE(stored("CAFile").isValid());
            EXPECT_FALSE(stored("HistoryServer").isValid());
            EXPECT_EQ(session.proxy.host, "");
            // Esc leaves without storing anything.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_FALSE(stored("CAFile").isValid());
        }
    }
    // From the sign-in dialog only the proxy is offered.
    OptionsDialog proxyOnly(session.proxy);
    EXPECT_EQ(proxyOnly.historyUserEdit(), nullptr);
    EXPECT_EQ(proxyOnly.historyServerEdit(), nullptr);
    EXPECT_EQ(proxyOnly.caFileEdit(), nullptr);
}

// A wrong password against the loopback service: the dialog stays open, yet the credentials are
// stored.
TEST_F(OnlineDialogs, RefusedSignInKeepsTheDialogOpenWithCredentialsStored) {
    useService();
    SignInDialog dialog(session);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(velmar::testing::cutLabels(dialog).join('|').toStdString(), "");
    dialog.providerList()->setCurrentIndex(0);
    dialog.userIdEdit()->setText("member");
    dialog.passwordEdit()->setText("wrong");
    // While the refusal is told, the wait line is up and nothing is cut.
    bool looked = false;
    // Runs while a message is on screen, so the dialog's state during the refusal can be checked.
    prompts.whileShown = [&](const QString&) {
        looked = true;
        EXPECT_TRUE(dialog.waitMessage()->isVisible());
        EXPECT_EQ(velmar::testing::cutLabels(dialog).join('|').toStdString(), "");
    };
    dialog.okButton()->click();
    EXPECT_TRUE(looked);
    // No window was run modally, so the download window never opened.
    EXPECT_TRUE(prompts.modalWindows.isEmpty()); // no download window
    EXPECT_EQ(prompts.messages,
              QStringList{"認証できませんでした。ユーザーIDとパスワードをお確かめください。"});
    // The message stands over the sign-in dialog on screen, not over the
    // download window that is never shown.
    ASSERT_EQ(prompts.messageParents.size(), 1);
    EXPECT_EQ(prompts.messageParents[0], &dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.waitMessage()->isVisibleTo(&dialog));
    // Provider 0 and the enciphered password are stored despite the refusal; comparing with a
    // fresh encryptPassword("wrong") relies on the cipher giving the same output for the same
    // input.
    EXPECT_EQ(stored("Provider").toInt(), 0);
    EXPECT_EQ(stored("UserID").toString(), "member");
    EXPECT_EQ(stored("Password").toString(), qs(*online::encryptPassword("wrong")));
}

TEST_F(OnlineDialogs, SignInThenDownloadAndImport) {
    useService();
    // 300000 bytes of content served for hb101010.lzh.
    std::string big(300000, 'b');
    service->putFile("hb101010.lzh", big);
    SignInDialog dialog(session);
    dialog.providerList()->setCurrentIndex(0);
    dialog.userIdEdit()->setText("member");
    dialog.passwordEdit()->setText("secret");
    bool shown = false;
    int gaugeMax = 0;
    fs::path catalogueCopy = home.path() / "settei.txt";
    // The sign-in dialog's OK leads to the download window being run modally; these checks run
    // inside that run, while the window is up.
    prompts.modalRuns << [&](QWidget& window) {
        shown = true;
        auto& w = static_cast<DownloadDialog&>(window);
        EXPECT_EQ(w.windowTitle(), "CNXデータのダウンロード");
        EXPECT_EQ(w.memberLabel()->text(), "memberはBIGLOBEメンバーとして認証されています");
        EXPECT_EQ(w.listLabel()->text(),
                  "ダウンロードしたいファイルにチェックをしてOKボタンを押してください");
        QTreeWidget* list = w.offerList();
        // One row per offer section in kCatalogue.
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->headerItem()->text(2), "価格(税込)");
        // The hidden fourth column holds the source URL, here the member base plus m/, the second
        // PATHB entry.
        EXPECT_TRUE(list->isColumnHidden(3));
        QTreeWidgetItem* hb = list->topLevelItem(0);
        EXPECT_EQ(hb->text(0), "hb101010.lzh");
        EXPECT_EQ(hb->text(1), "出馬表+競走馬");
        EXPECT_EQ(hb->text(2), "210円");
        EXPECT_EQ(hb->textAlignment(2) & Qt::AlignRight, Qt::AlignRight);
        EXPECT_EQ(hb->text(3), qs(service->https("/data/member/m/")));
        EXPECT_EQ(w.folderEdit()->text(), pathText(home.path() / "CNX"));
        // The catalogue is copied into home while the window is open; it must be gone after it
        // closes.
        EXPECT_TRUE(fs::exists(catalogueCopy));

        // OK needs at least one checked row and a non-empty folder.
        EXPECT_FALSE(w.okButton()->isEnabled());
        hb->setCheckState(0, Qt::Checked);
        // Checks hb101010 and the third row, j101010.
        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(w.okButton()->isEnabled());
        w.folderEdit()->clear();
        EXPECT_FALSE(w.okButton()->isEnabled());
        w.folderEdit()->setText(pathText(home.path() / "data"));
        EXPECT_TRUE(w.okButton()->isEnabled());

        QObject::connect(w.gauge(), &QProgressBar::valueChanged,
                         [&](int v) { gaugeMax = std::max(gaugeMax, v); });
        // Yes to the cost question.
        prompts.answers = {true};
        w.okButton()->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    };
    dialog.okButton()->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Total 210 + 31 = 241円.
    EXPECT_EQ(prompts.questions,
              QStringList{"チェックされたファイルの合計金額は241円(税込)になります。"
                          "\r\n\r\nダウンロードしてもよろしいですか？"});
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join("|").toStdString();
    // Only hb101010 is handed to importArchive, though j101010 was bought as well.
    EXPECT_EQ(imports, std::vector<fs::path>{home.path() / "data" / "hb101010.lzh"});
    EXPECT_EQ(gaugeMax, 100);
    EXPECT_FALSE(fs::exists(catalogueCopy)); // removed when the window closed
    // The folder chosen in the window is stored as Dir.
    EXPECT_EQ(stored("Dir").toString(), pathText(home.path() / "data"));
    // One purchase line per file bought, the odds archive first (from the
    // bottom of the list up), each after the time of the purchase.
    const std::string log = data::sjisToUtf8(testing::readBytes(home.path() / "kakin.log"));
    // Timestamps are masked so the comparison does not depend on the clock.
    const std::string masked =
        QString::fromStdString(log)
            .replace(QRegularExpression(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"), "<time>")
            .toStdString();
    EXPECT_EQ(masked, "<time>    j101010.lzh    31円    member@BIGLOBE\r\n"
                      "<time>    hb101010.lzh    210円    member@BIGLOBE\r\n");
}

// prepare signs in directly, without the sign-in dialog, and fills the offer list.
TEST_F(OnlineDialogs, StoppedRunLeavesTheWindowOpenWithTheRestTicked) {
    useService();
    DownloadDialog w(session);
    ASSERT_TRUE(w.prepare("BIGLOBE", "member", "secret").ok());
    QTreeWidget* list = w.offerList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // All three offers are checked, the failing od101010 among them.
    for (int i = 0; i < 3; ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A fixed border: the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.size(), w.minimumSize());
    // First answer buys; the second declines the retry.
    prompts.answers = {true, false}; // buy; then give up the failing od101010
    // When od101010 fails, j101010 (fetched first, from the bottom) has
    // already left the list, and the window reads whole.
    QStringList listWhenAsked;
    QString fileLineWhenAsked;
    prompts.whileShown = [&](const QString&) {
        listWhenAsked.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listWhenAsked << list->topLevelItem(i)->text(0);
        fileLineWhenAsked = w.fileLabel()->text();
        EXPECT_EQ(velmar::testing::cutLabels(w).join('|').toStdString(), "");
    };
    w.okButton()->click();
    EXPECT_EQ(listWhenAsked, (QStringList{"hb101010.lzh", "od101010.lzh"}));
    EXPECT_EQ(fileLineWhenAsked, "od101010.lzhをダウンロード中...");
    // The file line is cleared once nothing is being fetched.
    EXPECT_EQ(w.fileLabel()->text(), ""); // nothing is being fetched any more
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(imports.empty());
    // j101010 left the list after its download succeeded; the two not fetched stay checked, and OK
    // and Cancel are usable again.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "hb101010.lzh");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "od101010.lzh");
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_TRUE(w.okButton()->isEnabled());
    EXPECT_TRUE(w.cancelButton()->isEnabled());
    // The bought archive stays in the default CNX folder, yet nothing was imported because the run
    // stopped.
    EXPECT_TRUE(fs::exists(home.path() / "CNX" / "j101010.lzh"));
    // Two questions: the cost, then the retry for od101010.
    EXPECT_EQ(prompts.questions.size(), 2);
    EXPECT_EQ(prompts.questions[1],
              "od101010.lzhがダウンロードできませんでした。\r\n\r\n再度ダウンロードを試みますか？");
}

} // namespace
} // namespace velmar::views
