#pragma once
// The history database on a server shared by several PCs: tried before the
// options keep it.

#include "data/result.h"

#include <filesystem>
#include <string>

namespace velmar::session {

// Connects to the history at `server` ("host:path") as `user` (empty: the
// default user) with `password` (empty: the default password) and
// disconnects again. An empty server (this PC's QV.FDB) is not tried. The
// error says "履歴データベースのサーバーに接続できません: <server>" and why.
Status tryHistoryServer(const std::filesystem::path& home, const std::string& server,
                        const std::string& user = {}, const std::string& password = {});

} // namespace velmar::session
