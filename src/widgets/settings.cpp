/*
 * Reads and writes the program's kept values through one QSettings store opened in the user scope
 * under "qv". Each key is a group prefix ("frmMain/", "Data/" or a window's group) joined to a key
 * name. Readers go through intValue and boolValue, which give std::nullopt for a missing or
 * unreadable value so that the caller picks the default. Writers store plain ints, bools and
 * strings under the same keys, so what one run writes the next run reads back.
 */
#include "widgets/settings.h"

#include <QFile>

namespace velmar::widgets {

namespace {

// The groups and keys of "qv".
const QString kMain = QStringLiteral("frmMain/");
const QString kData = QStringLiteral("Data/");

// PacedMap has no case body and falls through to the return after the switch, which also gives
// every path through the function a return value.
QString groupOf(PlacedWindow window) {
    switch (window) {
    case PlacedWindow::Detail:
        return QStringLiteral("frmDetail/");
    case PlacedWindow::BetDetail:
        return QStringLiteral("frmKaime/");
    case PlacedWindow::GapMap:
        return QStringLiteral("frmGap/");
    case PlacedWindow::PaceMap:
        break;
    }
    return QStringLiteral("frmGraph/");
}

std::optional<int> intValue(const QSettings& s, const QString& key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    bool ok = false;
    // A stored "12" reads as 12, but "12px" or an empty string sets ok to false and reads as
    // absent rather than as 0.
    const int v = s.value(key).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<bool> boolValue(const QSettings& s, const QString& key) {
    if (!s.contains(key)) {
        return std::nullopt;
    }
    // Trimmed and lowered first, so " True " and "TRUE" both read as true, while other text such
    // as "yes" reads as absent.
    const QString text = s.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        return false;
    }
    return std::nullopt;
}

} // namespace

Settings::Settings()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qv")) {}

StoredMainWindow Settings::mainWindow() const {
    StoredMainWindow stored;
    stored.height = intValue(settings_, kMain + QStringLiteral("Height"));
    stored.height2 = intValue(settings_, kMain + QStringLiteral("Height2"));
    stored.width = intValue(settings_, kMain + QStringLiteral("Width"));
    stored.top = intValue(settings_, kMain + QStringLiteral("Top"));
    stored.left = intValue(settings_, kMain + QStringLiteral("Left"));
    stored.showThreeRaces = boolValue(settings_, kMain + QStringLiteral("Show3Sou"));
    stored.autoResize = boolValue(settings_, kMain + QStringLiteral("AutoResize"));
    stored.userOddsMode = boolValue(settings_, kMain + QStringLiteral("UserOddsMode"));
    return stored;
}

// Every key is written on each call, so a later mainWindow() finds all of them present; Top and
// Left come from the rect's top-left corner, Width and Height from its size.
void Settings::setMainWindow(const MainWindowState& state) {
    settings_.setValue(kMain + QStringLiteral("Top"), state.geometry.top());
    settings_.setValue(kMain + QStringLiteral("Left"), state.geometry.left());
    settings_.setValue(kMain + QStringLiteral("Height"), state.geometry.height());
    settings_.setValue(kMain + QStringLiteral("Height2"), state.height2);
    settings_.setValue(kMain + QStringLiteral("Width"), state.geometry.width());
    settings_.setValue(kMain + QStringLiteral("AutoResize"), state.autoResize);
    settings_.setValue(kMain + QStringLiteral("Show3Sou"), state.showThreeRaces);
    settings_.setValue(kMain + QStringLiteral("UserOddsMode"), state.userOddsMode);
}

// Left and Top are read independently, so one may be present while the other is absent.
StoredPlace Settings::place(PlacedWindow window) const {
    const QString group = groupOf(window);
    return {intValue(settings_, group + QStringLiteral("Left")),
            intValue(settings_, group + QStringLiteral("Top"))};
}

void Settings::setPlace(PlacedWindow window, const QPoint& topLeft) {
    const QString group = groupOf(window);
    settings_.setValue(group + QStringLiteral("Left"), topLeft.x());
    settings_.setValue(group + QStringLiteral("Top"), topLeft.y());
}

// A missing or unreadable switch reads as off.
bool Settings::paceMapShowsPattern() const {
    return boolValue(settings_, groupOf(PlacedWindow::PaceMap) + QStringLiteral("ShowPattern"))
        .value_or(false);
}

void Settings::setPaceMapShowsPattern(bool on) {
    settings_.setValue(groupOf(PlacedWindow::PaceMap) + QStringLiteral("ShowPattern"), on);
}

// A stored empty string is returned as an empty QString, not as std::nullopt; only a missing key
// is absent.
std::optional<QString> Settings::dataFolder() const {
    const QString key = kData + QStringLiteral("Dir");
    if (!settings_.contains(key)) {
        return std::nullopt;
    }
    return settings_.value(key).toString();
}

void Settings::setDataFolder(const QString& folder) {
    settings_.setValue(kData + QStringLiteral("Dir"), folder);
}

std::optional<QString> Settings::catalogueUrl() const {
    const QString key = kData + QStringLiteral("CatalogueURL");
    if (!settings_.contains(key)) {
        return std::nullopt;
    }
    return settings_.value(key).toString();
}

// Unlike dataFolder, a missing key reads as an empty string, the same as a stored empty value.
QString Settings::caFile() const {
    return settings_.value(kData + QStringLiteral("CAFile")).toString();
}

void Settings::setCaFile(const QString& file) {
    settings_.setValue(kData + QStringLiteral("CAFile"), file);
}

QString Settings::historyServer() const {
    return settings_.value(kData + QStringLiteral("HistoryServer")).toString();
}

void Settings::setHistoryServer(const QString& location) {
    settings_.setValue(kData + QStringLiteral("HistoryServer"), location);
}

QString Settings::historyUser() const {
    return settings_.value(kData + QStringLiteral("HistoryUser")).toString();
}

void Settings::setHistoryUser(const QString& user) {
    settings_.setValue(kData + QStringLiteral("HistoryUser"), user);
}

QString Settings::historyPassword() const {
    return settings_.value(kData + QStringLiteral("HistoryPassword")).toString();
}

// The text is stored exactly as given; nothing here enciphers or checks it.
void Settings::setHistoryPassword(const QString& enciphered) {
    settings_.setValue(kData + QStringLiteral("HistoryPassword"), enciphered);
}

// Provider reads as -1 when missing or not a number; UserID and Password read as empty strings
// when missing.
StoredSignIn Settings::signIn() const {
    return {intValue(settings_, kData + QStringLiteral("Provider")).value_or(-1),
            settings_.value(kData + QStringLiteral("UserID")).toString(),
            settings_.value(kData + QStringLiteral("Password")).toString()};
}

void Settings::setSignIn(const StoredSignIn& signIn) {
    settings_.setValue(kData + QStringLiteral("Provider"), signIn.provider);
    settings_.setValue(kData + QStringLiteral("UserID"), signIn.userId);
    settings_.setValue(kData + QStringLiteral("Password"), signIn.password);
}

void Settings::sync() {
    settings_.sync();
}

bool readDeveloperMode(const QString& iniPath) {
    // A missing file reads as off before any QSettings is opened over the path.
    if (!QFile::exists(iniPath)) {
        return false;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    // The key is [Option] DeveloperMode; after trimming, " 2 " reads as on, while "0", "on" or an
    // empty value reads as off.
    const int v = ini.value(QStringLiteral("Option/DeveloperMode")).toString().trimmed().toInt(&ok);
    return ok && v != 0;
}

} // namespace velmar::widgets
