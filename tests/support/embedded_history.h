#pragma once
// The history of a home as the desktop program opens it: the embedded file.

#include "history/history_store.h"

#include <filesystem>

namespace velmar::testing {

inline history::HistoryLocation embeddedAt(const std::filesystem::path& home) {
    history::HistoryLocation l;
    l.home = home;
    return l;
}

} // namespace velmar::testing
