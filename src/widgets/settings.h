#pragma once
// Everything the program keeps between runs, in one typed object over the
// settings "qv": QSettings(NativeFormat, UserScope, "qv"), the registry key
// Software\qv on Windows and ~/.config/qv.conf here. The groups, keys and
// value forms are those existing installations have; every key is named in
// settings.cpp only.
//
// Reading: an absent value, or one that is not a number (a switch: not
// true/false/1/0), reads as absent and the caller's default applies.

#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QString>

#include <optional>

namespace velmar::widgets {

// A window's stored place; each absent coordinate takes the window's default.
struct StoredPlace {
    std::optional<int> left, top;
};

// The main window as stored (group frmMain).
struct StoredMainWindow {
    std::optional<int> height, height2, width, top, left;
    std::optional<bool> showThreeRaces, autoResize, userOddsMode;
};

// The main window as written at close.
struct MainWindowState {
    QRect geometry; // left, top, width, height
    int height2 = 700;
    bool showThreeRaces = false;
    bool autoResize = true;
    bool userOddsMode = false;
};

// The provider sign-in the download command remembers.
struct StoredSignIn {
    int provider = -1; // index in the provider list; -1: none chosen
    QString userId;
    QString password; // enciphered
};

// The windows whose place is kept.
enum class PlacedWindow { Detail, BetDetail, GapMap, PaceMap };

class Settings final {
  public:
    Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    StoredMainWindow mainWindow() const;
    void setMainWindow(const MainWindowState& state);

    StoredPlace place(PlacedWindow window) const;
    void setPlace(PlacedWindow window, const QPoint& topLeft);

    // The pace map shows the running-style pattern instead of the points.
    bool paceMapShowsPattern() const;
    void setPaceMapShowsPattern(bool on);

    // The folder CNX archives are downloaded to and opened from.
    std::optional<QString> dataFolder() const;
    void setDataFolder(const QString& folder);
    // The catalogue address of the data service (absent: the service's own)
    // and the CA file its HTTPS peer is checked against (empty: the system's).
    std::optional<QString> catalogueUrl() const;
    QString caFile() const;
    void setCaFile(const QString& file);
    // The history database on a Firebird server, "host:path" (empty: the
    // file of this PC's Velmar home).
    QString historyServer() const;
    void setHistoryServer(const QString& location);
    // Its user (empty: the built-in one) and the user's password as the
    // password cipher stores it (never in plain text).
    QString historyUser() const;
    void setHistoryUser(const QString& user);
    QString historyPassword() const;
    void setHistoryPassword(const QString& enciphered);

    StoredSignIn signIn() const;
    void setSignIn(const StoredSignIn& signIn);

    // Written to the store now (otherwise when the object goes).
    void sync();

  private:
    QSettings settings_;
};

// The developer switch: [Option] DeveloperMode in the INI file named like the
// executable with ".ini", read as an integer: non-zero is on; missing or not
// a number is off.
bool readDeveloperMode(const QString& iniPath);

} // namespace velmar::widgets
