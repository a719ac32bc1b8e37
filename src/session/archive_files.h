#pragma once
// Which files the user may hand to the import: the open dialog's filters and
// start folder, and the rule for a file dropped on the main window.

#include <filesystem>
#include <optional>

namespace velmar::session {

// The open dialog's caption and its two filters (race card and horses, and
// the predicted odds), in the dialog's own "name (patterns);;..." form.
inline constexpr const char* kOpenArchiveCaption =
    "「出馬表+競走馬」または「予想オッズ」(CNX)データの選択";
inline constexpr const char* kOpenArchiveFilter =
    "「出馬表+競走馬」(CNX)データ (*hb*.lzh *hz*.lzh *od*.lzh);;"
    "「予想オッズ」(CNX)データ (j*.lzh vd3_jb*.lzh)";

// A dropped file is imported only when its name ends in ".lzh" exactly (case
// counts; a name that is only ".lzh" counts too).
bool importsDroppedFile(const std::filesystem::path& file);

// The open dialog starts in the stored data folder while it is a folder;
// none: the dialog's own start.
std::optional<std::filesystem::path>
archiveDialogStart(const std::optional<std::filesystem::path>& dataFolder);

} // namespace velmar::session
