/*
 * Connects the online dialogs to the prompts and the stored settings. message and confirm pass
 * straight to the session's Prompts, and onlineSettingsOf joins stored values with the proxy held
 * in memory.
 */
#include "views/online_session.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

namespace velmar::views {

using widgets::utf8;

void OnlineSession::message(QWidget* parent, const QString& text) const {
    prompts.message(parent, text);
}

bool OnlineSession::confirm(QWidget* parent, const QString& text) const {
    return prompts.question(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                            QMessageBox::No);
}

online::OnlineSettings onlineSettingsOf(const OnlineSession& session) {
    online::OnlineSettings s;
    const widgets::Settings settings;
    // The settings are read again on each call. A missing catalogue address falls back to
    // online::kDefaultCatalogueUrl.
    s.catalogueUrl =
        utf8(settings.catalogueUrl().value_or(QString::fromLatin1(online::kDefaultCatalogueUrl)));
    s.http.caFile = utf8(settings.caFile());
    s.http.proxy = session.proxy;
    return s;
}

} // namespace velmar::views
