#include "history/firebird_client.h"

#include "data/platform.h"
#include "data/shared_library.h"

#include <cerrno>
#include <utility>

namespace velmar::history::fb {

namespace {

// On SIGINT or SIGTERM the client ends every connection of the process,
// unless a confirmation callback refuses. A program that handles these
// requests stops by itself and still needs its connection to finish the race
// at hand: the request is passed on to it and the shutdown refused.
int refuseSignalShutdown(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal && data::platform::requestStop() ? 1 : 0;
}

} // namespace

Api& api() {
    static Api a = [] {
        static data::SharedLibrary lib{"libfbclient.so.2", "libfbclient.so", "fbclient.dll",
                                       "libfbclient.dylib"};
        Api x;
        decltype(&Firebird::fb_get_master_interface) getMaster = nullptr;
        if (Status loaded = lib.load(); !loaded) {
            x.error = loaded.error().message;
            return x;
        }
        if (!lib.symbol("fb_get_master_interface", getMaster)) {
            x.error = "fb_get_master_interface がありません";
            return x;
        }
        x.master = getMaster();
        x.util = x.master->getUtilInterface();
        x.provider = x.master->getDispatcher();
        decltype(&fb_shutdown_callback) onShutdown = nullptr;
        if (lib.symbol("fb_shutdown_callback", onShutdown)) {
            ISC_STATUS_ARRAY status{};
            onShutdown(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
        }
        return x;
    }();
    return a;
}

namespace {

std::string errorText(const FbException& e) {
    char buffer[2048];
    api().util->formatStatus(buffer, sizeof buffer, e.getStatus());
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

ErrorKind errorKind(const intptr_t* status) {
    bool ioError = false;
    ErrorKind kind = ErrorKind::Database;
    // The vector is a list of (type, value) pairs; codes come as isc_arg_gds,
    // the system's own error number as isc_arg_unix or isc_arg_win32.
    for (const intptr_t* p = status; p && *p != isc_arg_end; p += (*p == isc_arg_cstring ? 3 : 2)) {
        const intptr_t value = p[1];
        if (*p == isc_arg_unix || *p == isc_arg_win32) {
            // ENOENT; ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND on Windows.
            if (ioError && (*p == isc_arg_unix ? value == ENOENT : value == 2 || value == 3))
                return ErrorKind::NotFound;
            if (ioError && *p == isc_arg_unix && (value == EBUSY || value == EAGAIN))
                return ErrorKind::Busy;
            continue;
        }
        if (*p != isc_arg_gds && *p != isc_arg_warning)
            continue;
        switch (value) {
        // Another program holds the file, a lock waits in vain, or another
        // transaction holds what this one needs.
        case isc_already_opened:
        case isc_lock_conflict:
        case isc_lock_timeout:
        case isc_deadlock:
        case isc_update_conflict:
        case isc_obj_in_use:
            return ErrorKind::Busy;
        case isc_unique_key_violation:
        case isc_no_dup:
            return ErrorKind::Duplicate;
        // The file is not a database (or one of another on-disk version).
        case isc_bad_db_format:
        case isc_wrong_ods:
            return ErrorKind::InvalidData;
        // A table or column that is not there.
        case isc_dsql_relation_err:
        case isc_dsql_field_err:
        case isc_dsql_table_not_found:
            return ErrorKind::NotFound;
        case isc_login:
            return ErrorKind::Authentication;
        case isc_network_error:
        case isc_net_connect_err:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_att_shutdown:
        case isc_shutdown:
            kind = ErrorKind::Network;
            break;
        case isc_io_error:
            ioError = true;
            if (kind == ErrorKind::Database)
                kind = ErrorKind::Io;
            break;
        default:
            break;
        }
    }
    return kind;
}

Error fbError(const FbException& e) {
    return Error{errorKind(e.getStatus()->getErrors()), errorText(e)};
}

namespace {

struct XpbDisposer {
    void operator()(IXpbBuilder* p) const {
        if (p)
            p->dispose();
    }
};

std::string parameterBlock(const ConnectParams& params, bool creating) {
    StatusScope st;
    std::unique_ptr<IXpbBuilder, XpbDisposer> b(
        api().util->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0));
    // Paths are UTF-8 here; without this the file name would be read in the
    // connection's character set and a Japanese folder could not be opened.
    b->insertTag(st.get(), isc_dpb_utf8_filename);
    b->insertString(st.get(), isc_dpb_user_name, params.user.c_str());
    if (!params.password.empty())
        b->insertString(st.get(), isc_dpb_password, params.password.c_str());
    b->insertString(st.get(), isc_dpb_lc_ctype, params.charset.c_str());
    // A plain path must never fall through to a local server (the loopback
    // provider), and a server location never to the embedded engine.
    b->insertString(st.get(), isc_dpb_config,
                    isServerLocation(params.location) ? "Providers=Remote" : "Providers=Engine12");
    if (isServerLocation(params.location) && params.connectTimeoutSeconds > 0)
        b->insertInt(st.get(), isc_dpb_connect_timeout, params.connectTimeoutSeconds);
    if (creating) {
        b->insertInt(st.get(), isc_dpb_sql_dialect, params.dialect);
        b->insertString(st.get(), isc_dpb_set_db_charset, params.charset.c_str());
    }
    const unsigned char* data = b->getBuffer(st.get());
    unsigned length = b->getBufferLength(st.get());
    return std::string(reinterpret_cast<const char*>(data), length);
}

} // namespace

bool isServerLocation(std::string_view location) {
    auto colon = location.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    // "C:\..." is a drive letter, not a host.
    if (colon == 1)
        return false;
    // "host" or "host/port" before the colon; anything else is a local path.
    std::string_view head = location.substr(0, colon);
    if (head.find('\\') != std::string_view::npos)
        return false;
    auto slash = head.find('/');
    if (slash == std::string_view::npos)
        return true;
    std::string_view port = head.substr(slash + 1);
    return slash > 0 && !port.empty() && port.find('/') == std::string_view::npos;
}

std::string serverHost(std::string_view location) {
    if (!isServerLocation(location))
        return {};
    std::string_view head = location.substr(0, location.find(':'));
    return std::string(head.substr(0, head.find('/')));
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction() : impl_(std::make_unique<Impl>()) {}
Transaction::~Transaction() = default;
Transaction::Transaction(Transaction&&) noexcept = default;
Transaction& Transaction::operator=(Transaction&&) noexcept = default;

bool Transaction::active() const {
    return impl_ && impl_->tra;
}

Status Transaction::commit() {
    if (!active())
        return Error{ErrorKind::Database, kNoTransactionMessage};
    try {
        StatusScope st;
        impl_->tra->commit(st.get()); // releases the handle on success
        impl_->tra = nullptr;
        return okStatus();
    } catch (const FbException& e) {
        return fbError(e);
    }
}

Status Transaction::rollback() {
    if (!active())
        return okStatus();
    try {
        StatusScope st;
        impl_->tra->rollback(st.get());
        impl_->tra = nullptr;
        return okStatus();
    } catch (const FbException& e) {
        impl_->tra->release();
        impl_->tra = nullptr;
        return fbError(e);
    }
}

// ---------------------------------------------------------------- Connection

Connection::Connection(Key) : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() = default;

Result<std::unique_ptr<Connection>> Connection::attach(const ConnectParams& params) {
    return open(params, false);
}

Result<std::unique_ptr<Connection>> Connection::create(const ConnectParams& params) {
    return open(params, true);
}

Result<std::unique_ptr<Connection>> Connection::open(const ConnectParams& params,
                                                     const bool creating) {
    if (!api().master)
        return Error{ErrorKind::Library, api().error};
    try {
        std::string dpb = parameterBlock(params, creating);
        StatusScope st;
        auto c = std::make_unique<Connection>(Key{});
        c->impl_->dialect = params.dialect;
        const auto size = static_cast<unsigned>(dpb.size());
        const auto* block = reinterpret_cast<const unsigned char*>(dpb.data());
        c->impl_->att =
            creating
                ? api().provider->createDatabase(st.get(), params.location.c_str(), size, block)
                : api().provider->attachDatabase(st.get(), params.location.c_str(), size, block);
        // The client has put its own signal handlers in place by now.
        data::platform::reclaimStopSignals();
        return c;
    } catch (const FbException& e) {
        return fbError(e);
    }
}

Status Connection::detach() {
    if (!impl_->att)
        return okStatus();
    try {
        StatusScope st;
        impl_->att->detach(st.get()); // releases the handle on success
        impl_->att = nullptr;
        return okStatus();
    } catch (const FbException& e) {
        impl_->att->release();
        impl_->att = nullptr;
        return fbError(e);
    }
}

bool Connection::attached() const {
    return impl_->att != nullptr;
}

int Connection::dialect() const {
    return impl_->dialect;
}

Result<Transaction> Connection::begin(bool readOnly) {
    if (!impl_->att)
        return Error{ErrorKind::Database, kNotAttachedMessage};
    // Readers see committed rows without waiting for writers.
    static const unsigned char readTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version};
    static const unsigned char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                             isc_tpb_wait};
    try {
        StatusScope st;
        Transaction t;
        const unsigned char* tpb = readOnly ? readTpb : writeTpb;
        unsigned size = readOnly ? sizeof readTpb : sizeof writeTpb;
        t.impl_->tra = impl_->att->startTransaction(st.get(), size, tpb);
        return t;
    } catch (const FbException& e) {
        return fbError(e);
    }
}

Status Connection::executeImmediate(std::string_view sql) {
    auto t = begin();
    if (!t)
        return t.error();
    if (Status s = execute(*t, sql); !s)
        return s;
    return t->commit();
}

Status Connection::query(std::string_view sql, const std::function<void(const Statement&)>& row) {
    auto t = begin(true);
    if (!t)
        return t.error();
    auto s = Statement::prepare(*this, *t, sql);
    if (!s)
        return s.error();
    if (Status r = s->forEachRow(*t, [&] { row(*s); }); !r)
        return r;
    s->close();
    return t->commit();
}

Status Connection::execute(Transaction& transaction, std::string_view sql) {
    if (!impl_->att || !transaction.active())
        return Error{ErrorKind::Database, kNoTransactionMessage};
    try {
        StatusScope st;
        impl_->att->execute(st.get(), transaction.impl_->tra, static_cast<unsigned>(sql.size()),
                            std::string(sql).c_str(), static_cast<unsigned>(impl_->dialect),
                            nullptr, nullptr, nullptr, nullptr);
        return okStatus();
    } catch (const FbException& e) {
        return fbError(e);
    }
}

} // namespace velmar::history::fb
