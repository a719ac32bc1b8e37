/*
 * Prepares a Firebird history database shared by several PCs. setUpSharedHistory first connects a
 * HistoryStore with the administrator's password so that it creates the database and its tables,
 * then attaches directly to create the program's own user (or set its password) and grant that
 * user row access to every QV_ table then present. Every SQL text built here comes from a name
 * checked by validUserName or a literal built by quoted. Each step returns its error at once, and
 * the steps already done stay done.
 */
#include "history/server_setup.h"

#include "history/firebird.h"
#include "history/history_store.h"

#include <cctype>
#include <random>
#include <vector>

namespace velmar::history {

namespace {

// The program's tables, whichever of them the database holds.
constexpr const char* kProgramTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
    "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME STARTING WITH 'QV_'";

// Draws 16 characters with std::random_device from 56 symbols that omit l, o, I, O, 0 and 1.
// sizeof kAlphabet counts the closing NUL (57), so the bound 55 is the last symbol's index.
std::string randomPassword() {
    // Letters and digits only: easy to type at each PC.
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string out;
    for (int i = 0; i < 16; ++i)
        out += kAlphabet[pick(device)];
    return out;
}

// Doubles each apostrophe to make an SQL string literal, so it's becomes 'it''s' and a quote
// inside the password cannot end the literal early.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool validUserName(const std::string& name) {
    if (name.empty() || name.size() > 31 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

Result<std::string> setUpSharedHistory(const SharedHistorySetup& setup) {
    if (!fb::isServerLocation(setup.server))
        return Error{ErrorKind::InvalidData,
                     "サーバー上の場所を「サーバー名:パス」で指定してください: " + setup.server};
    if (!validUserName(setup.user))
        return Error{ErrorKind::InvalidData,
                     "ユーザー名には英字で始まる英数字と _ （31文字まで）を使ってください: " +
                         setup.user};
    const std::string password = setup.password.empty() ? randomPassword() : setup.password;

    // The store makes the database and every table it uses, as SYSDBA.
    {
        HistoryStore store;
        HistoryLocation admin;
        admin.server = setup.server;
        admin.user = kHistoryUser;
        admin.password = setup.adminPassword;
        if (Status s = store.connectHistory(admin); !s)
            return Error{s.error().kind, s.error().message + "\n" + store.lastDatabaseError()};
        // reviewReady is checked so that the review's tables exist too before their names are read
        // for the grants below.
        if (!store.reviewReady())
            return Error{ErrorKind::Database, store.lastDatabaseError()};
        if (Status s = store.disconnectHistory(); !s)
            return s.error();
    }

    fb::ConnectParams params;
    params.location = setup.server;
    params.user = kHistoryUser;
    params.password = setup.adminPassword;
    params.charset = kHistoryCharset;
    auto connection = fb::Connection::attach(params);
    if (!connection)
        return connection.error();
    fb::Connection& c = **connection;
    // The name goes in unquoted, which validUserName's rules allow; CREATE OR ALTER creates a
    // missing user or only sets a new password for an existing one.
    if (Status s = c.executeImmediate("CREATE OR ALTER USER " + setup.user + " PASSWORD " +
                                      quoted(password));
        !s)
        return s.error();

    // The names are read in their own scope before any GRANT runs. Only base tables whose names
    // start with QV_ qualify, because views are excluded.
    std::vector<std::string> tables;
    {
        auto t = c.begin(true);
        if (!t)
            return t.error();
        auto q = fb::Statement::prepare(c, *t, kProgramTables);
        if (!q)
            return q.error();
        if (Status s = q->forEachRow(*t, [&] { tables.push_back(q->textAt(0)); }); !s)
            return s.error();
    }
    for (const std::string& table : tables)
        if (Status s = c.executeImmediate("GRANT SELECT, INSERT, UPDATE, DELETE ON " + table +
                                          " TO USER " + setup.user);
            !s)
            return s.error();
    if (Status s = c.detach(); !s)
        return s.error();
    return password;
}

} // namespace velmar::history
