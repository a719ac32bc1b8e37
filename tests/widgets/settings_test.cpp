// The typed settings over "qv": an existing installation's file reads as it
// did, and what the program writes is that same file, byte for byte.

#include "support/temp_dir.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QTest>

#include <filesystem>

using namespace velmar::widgets;

namespace {

// Every group and key the program writes, as QSettings lays them out.
const char* const kFullFile = "[Data]\n"
                              "CAFile=/etc/ssl/test-ca.pem\n"
                              "CatalogueURL=https://cnx.example.com/settei.txt\n"
                              "Dir=/home/u/\xE7\xAB\xB6\xE9\xA6\xAC CNX\n" // 競馬 CNX
                              "Password=\"ab+/=c==\"\n"
                              "Provider=1\n"
                              "UserID=member\n"
                              "\n"
                              "[frmDetail]\n"
                              "Left=111\n"
                              "Top=122\n"
                              "\n"
                              "[frmGap]\n"
                              "Left=-5\n"
                              "Top=40\n"
                              "\n"
                              "[frmGraph]\n"
                              "Left=300\n"
                              "ShowPattern=true\n"
                              "Top=20\n"
                              "\n"
                              "[frmKaime]\n"
                              "Left=211\n"
                              "Top=222\n"
                              "\n"
                              "[frmMain]\n"
                              "AutoResize=false\n"
                              "Height=40\n"
                              "Height2=640\n"
                              "Left=20\n"
                              "Show3Sou=true\n"
                              "Top=10\n"
                              "UserOddsMode=true\n"
                              "Width=800\n";

using Ints = QList<int>; // -1000: absent

// -1000 stands for absent so a list of optionals compares in one QCOMPARE; no row stores -1000
// (the lowest real value is -5).
int orAbsent(const std::optional<int>& v) {
    return v.value_or(-1000);
}

// true gives 1, false 0, absent -1000.
int orAbsent(const std::optional<bool>& v) {
    return v ? int(*v) : -1000;
}

} // namespace

// Each test function writes or reads qv.conf in one temporary folder that QSettings' user scope is
// pointed at.
class SettingsTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before each test function and before each data row.
    void init();
    void readsTheStoredFile_data();
    void readsTheStoredFile();
    void writesTheSameFile();

  private:
    // Writes the bytes unchanged; with the path set in init, Settings reads this file.
    void writeFile(const QByteArray& bytes) const { folder_.write("qv.conf", bytes.toStdString()); }

    // One folder serves every test and lives as long as the test object.
    velmar::testing::TempDir folder_{"velmar-settings"};
};

void SettingsTest::init() {
    // Must come before any Settings is made, or it would read and write the real user file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pathText(folder_.path()));
    // Each row starts from no file; removing a file that is not there just returns false.
    std::filesystem::remove(folder_.path() / "qv.conf");
}

void SettingsTest::readsTheStoredFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    // frmMain height, height2, width, top, left, three races, auto-resize, user odds.
    QTest::addColumn<Ints>("main");
    // Left and top of the detail, bet-detail, gap map and pace map windows.
    QTest::addColumn<Ints>("places");
    QTest::addColumn<bool>("pattern");
    // "<absent>" marks an empty optional, distinct from "" which a present but blank key gives
    // (row three's "Dir=").
    QTest::addColumn<QString>("dataFolder"); // "<absent>"
    QTest::addColumn<QString>("catalogue");  // "<absent>"
    // The caFile, provider, userId and password columns are plain values: with nothing stored they
    // read as "", -1, "" and "".
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");

    // Traced from kFullFile: Height 40, Height2 640, Width 800, Top 10, Left 20, Show3Sou true as
    // 1, AutoResize false as 0, UserOddsMode true as 1; places come from frmDetail, frmKaime,
    // frmGap and frmGraph in that order.
    QTest::newRow("as the program writes it")
        << QByteArray(kFullFile) << Ints{40, 640, 800, 10, 20, 1, 0, 1}
        << Ints{111, 122, 211, 222, -5, 40, 300, 20} << true << QStringLiteral("/home/u/競馬 CNX")
        << "https://cnx.example.com/settei.txt"
        << "/etc/ssl/test-ca.pem" << 1 << "member"
        << "ab+/=c==";
    // An empty file: every optional absent, the pattern flag false and provider -1.
    QTest::newRow("nothing stored")
        << QByteArray() << Ints{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000}
        << Ints{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000} << false << "<absent>"
        << "<absent>"
        << "" << -1 << ""
        << "";
    // Traced: Width " 700 " reads 700, "TRUE" reads true, "0" reads false and ShowPattern "1"
    // true, while "abc", "yes", "12px", an empty Top and Provider "x" read as absent or -1; Dir=
    // and CatalogueURL= give empty strings, not absent.
    QTest::newRow("edited by hand: what is not a number or a switch is absent")
        << QByteArray("[frmMain]\nHeight=abc\nWidth= 700 \nShow3Sou=TRUE\nAutoResize=yes\n"
                      "UserOddsMode=0\n[frmGap]\nLeft=12px\nTop=\n[frmGraph]\nShowPattern=1\n"
                      "[Data]\nDir=\nCatalogueURL=\nProvider=x\n")
        << Ints{-1000, -1000, 700, -1000, -1000, 1, -1000, 0}
        << Ints{-1000, -1000, -1000, -1000, -1000, -1000, -1000, -1000} << true << ""
        << ""
        << "" << -1 << ""
        << "";
}

void SettingsTest::readsTheStoredFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(Ints, main);
    QFETCH(Ints, places);
    QFETCH(bool, pattern);
    QFETCH(QString, dataFolder);
    QFETCH(QString, catalogue);
    QFETCH(QString, caFile);
    QFETCH(int, provider);
    QFETCH(QString, userId);
    QFETCH(QString, password);
    // Written before Settings is built, so the new instance sees these bytes.
    writeFile(bytes);

    const Settings settings;
    const StoredMainWindow m = settings.mainWindow();
    // The eight fields in the order of the "main" column.
    QCOMPARE((Ints{orAbsent(m.height), orAbsent(m.height2), orAbsent(m.width), orAbsent(m.top),
                   orAbsent(m.left), orAbsent(m.showThreeRaces), orAbsent(m.autoResize),
                   orAbsent(m.userOddsMode)}),
             main);
    Ints gotPlaces;
    // This order must match the "places" column: detail, bet detail, gap map, pace map.
    for (PlacedWindow w : {PlacedWindow::Detail, PlacedWindow::BetDetail, PlacedWindow::GapMap,
                           PlacedWindow::PaceMap}) {
        const StoredPlace p = settings.place(w);
        gotPlaces << orAbsent(p.left) << orAbsent(p.top);
    }
    QCOMPARE(gotPlaces, places);
    QCOMPARE(settings.paceMapShowsPattern(), pattern);
    QCOMPARE(settings.dataFolder().value_or(QStringLiteral("<absent>")), dataFolder);
    QCOMPARE(settings.catalogueUrl().value_or(QStringLiteral("<absent>")), catalogue);
    QCOMPARE(settings.caFile(), caFile);
    const StoredSignIn signIn = settings.signIn();
    QCOMPARE(signIn.provider, provider);
    QCOMPARE(signIn.userId, userId);
    QCOMPARE(signIn.password, password);
}

void SettingsTest::writesTheSameFile() {
    // The two keys the program never writes come from the user.
    writeFile("[Data]\nCAFile=/etc/ssl/test-ca.pem\n"
              "CatalogueURL=https://cnx.example.com/settei.txt\n");
    {
        // Scoped so Settings is gone before the file is read back.
        Settings settings;
        // QRect(20, 10, 800, 40) gives Left 20, Top 10, Width 800 and Height 40; the flags true,
        // false, true end up as Show3Sou=true, AutoResize=false and UserOddsMode=true.
        settings.setMainWindow({QRect(20, 10, 800, 40), 640, true, false, true});
        settings.setPlace(PlacedWindow::Detail, QPoint(111, 122));
        settings.setPlace(PlacedWindow::BetDetail, QPoint(211, 222));
        settings.setPlace(PlacedWindow::GapMap, QPoint(-5, 40));
        settings.setPlace(PlacedWindow::PaceMap, QPoint(300, 20));
        settings.setPaceMapShowsPattern(true);
        settings.setDataFolder(QStringLiteral("/home/u/競馬 CNX"));
        settings.setSignIn({1, QStringLiteral("member"), QStringLiteral("ab+/=c==")});
        // Flushes to disk so the comparison reads what was written.
        settings.sync();
    }
    // Byte for byte: groups and keys in kFullFile's sorted order, blank lines between groups, and
    // the quotes around the Password value must all match.
    QCOMPARE(QByteArray::fromStdString(folder_.read("qv.conf")), QByteArray(kFullFile));
}

// No widgets are shown, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
