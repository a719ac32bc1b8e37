#pragma once
// Setting up a history shared on a Firebird server: the database with every
// table the program uses, and a user of its own that may read and write
// those tables and nothing else (no dropping or altering, no other
// database's tables).

#include "data/result.h"

#include <string>

namespace velmar::history {

inline constexpr const char* kSharedHistoryUser = "VELMAR";

struct SharedHistorySetup {
    std::string server;        // "host:path" of the database
    std::string adminPassword; // SYSDBA's
    std::string user = kSharedHistoryUser;
    std::string password; // the user's; empty: a new random one
};

// A user name the server takes without quotes: a letter, then letters,
// digits or "_", at most 31 characters.
bool validUserName(const std::string& name);

// Creates the database when missing (with its tables and the key of one row
// per horse and date), creates the user or sets its password, and grants it
// reading and writing on the program's tables. Returns the user's password.
Result<std::string> setUpSharedHistory(const SharedHistorySetup& setup);

} // namespace velmar::history
