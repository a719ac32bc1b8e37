#pragma once
// What the online dialogs share with the main window: the home, the proxy
// settings (in memory for the life of the main window, never written), the
// import of a downloaded archive, and the prompts they ask through.

#include "online/download.h"
#include "widgets/prompts.h"

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace velmar::views {

struct OnlineSession {
    explicit OnlineSession(widgets::Prompts& prompts) : prompts(prompts) {}

    widgets::Prompts& prompts;
    std::filesystem::path home;
    online::ProxySettings proxy;
    // Imports a downloaded archive into the main window.
    std::function<void(const std::filesystem::path& archive)> importArchive;

    void message(QWidget* parent, const QString& text) const;
    // Yes and No, No the default; true for Yes.
    bool confirm(QWidget* parent, const QString& text) const;
};

// The catalogue address and the CA file from the settings, with the proxy of
// the session.
online::OnlineSettings onlineSettingsOf(const OnlineSession& session);

} // namespace velmar::views
