#pragma once
// What the online dialogs share with the main window: the home, the proxy
// settings (in memory for the life of the main window, never written), the
// import of a downloaded archive, and replaceable message boxes for tests.

#include "online/download.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>

class QWidget;

namespace velmar::views {

class DownloadDialog;

struct OnlineSession {
    std::filesystem::path home;
    online::ProxySettings proxy;
    // Imports a downloaded archive into the main window.
    std::function<void(const std::filesystem::path& archive)> importArchive;

    // Tests answer instead of a box; empty means the real box.
    std::function<void(const QString& text)> messageHook;
    std::function<bool(const QString& text)> confirmHook;
    std::function<QString(const QString& caption, const QString& start)> folderHook;
    // Shows the prepared download window modally (tests drive it instead).
    std::function<void(DownloadDialog& window)> showDownloadHook;
    // Pause between download attempts (tests shorten it).
    std::function<void(std::chrono::milliseconds)> waitHook;

    void message(QWidget* parent, const QString& text) const;
    bool confirm(QWidget* parent, const QString& text) const;
};

// The catalogue address and the CA file from the settings, with the proxy of
// the session.
online::OnlineSettings onlineSettingsOf(const OnlineSession& session);

} // namespace velmar::views
