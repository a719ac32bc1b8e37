#include "session/history_server.h"

#include "history/history_store.h"

namespace velmar::session {

Status tryHistoryServer(const std::filesystem::path& home, const std::string& server,
                        const std::string& user, const std::string& password) {
    if (server.empty()) {
        return okStatus();
    }
    history::HistoryStore store;
    history::HistoryLocation location{home, server, history::kHistoryPassword};
    location.user = user;
    if (!password.empty()) {
        location.password = password;
    }
    const Status connected = store.connectHistory(location);
    if (!connected) {
        return Error{connected.error().kind, "履歴データベースのサーバーに接続できません: " +
                                                 server + "\r\n" + connected.error().message};
    }
    // The connection worked, which is all that was asked; a failure to close
    // this probe's connection changes nothing on the server.
    (void)store.disconnectHistory();
    return okStatus();
}

} // namespace velmar::session
