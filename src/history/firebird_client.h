#pragma once
// What the parts of the Firebird layer share: the client library's entry
// points, status vectors and the insides of transactions and connections.
// Only history/firebird*.cpp include this.

#include "data/result.h"
#include "history/firebird.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>

namespace velmar::history::fb {

using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;
using Firebird::ThrowStatusWrapper;

// What the layer itself says when a call comes at the wrong moment.
inline constexpr const char* kNotAttachedMessage = "データベースに接続していません";
inline constexpr const char* kNoTransactionMessage = "トランザクションが開始されていません";
inline constexpr const char* kNotPreparedMessage =
    "SQL文が準備されていないか、トランザクションが開始されていません";

struct Api {
    Firebird::IMaster* master = nullptr; // nullptr: the client library is missing
    Firebird::IUtil* util = nullptr;
    Firebird::IProvider* provider = nullptr;
    std::string error;
};

// The client library's entry points, looked up once; they live as long as the
// process. The library itself is opened on first use (see SharedLibrary), so
// commands that never touch the history do not load it.
Api& api();

// A status vector for one call sequence; errors surface as FbException.
class StatusScope final {
  public:
    StatusScope() : status_(api().master->getStatus()), wrapper_(status_) {}
    ~StatusScope() { status_->dispose(); }
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;
    ThrowStatusWrapper* get() { return &wrapper_; }

  private:
    IStatus* status_;
    ThrowStatusWrapper wrapper_;
};

// Cleanup calls that must not throw: a failure only means the handle is
// released without the server's cooperation.
class QuietStatus final {
  public:
    QuietStatus() : status_(api().master->getStatus()), wrapper_(status_) {}
    ~QuietStatus() { status_->dispose(); }
    QuietStatus(const QuietStatus&) = delete;
    QuietStatus& operator=(const QuietStatus&) = delete;
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const { return (wrapper_.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

  private:
    IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// The kind of a failure, read from the codes of its status vector (never
// from its text): Busy, InvalidData (not a database), NotFound (a missing
// file, table or column), Authentication, Network, Io, else Database.
ErrorKind errorKind(const intptr_t* status);

// Firebird's own text of an error, of the kind its codes say.
Error fbError(const FbException& e);

template <class T> struct Releaser {
    void operator()(T* p) const {
        if (p)
            p->release();
    }
};
template <class T> using RefPtr = std::unique_ptr<T, Releaser<T>>;

inline bool isIntegerType(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}
inline bool isTextType(unsigned type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}

struct Transaction::Impl {
    ITransaction* tra = nullptr;
    ~Impl() {
        if (!tra)
            return;
        QuietStatus st;
        tra->rollback(st.get());
        if (st.failed())
            tra->release();
    }
};

struct Connection::Impl {
    IAttachment* att = nullptr;
    int dialect = 3;
    ~Impl() {
        if (!att)
            return;
        QuietStatus st;
        att->detach(st.get());
        if (st.failed())
            att->release();
    }
};

} // namespace velmar::history::fb
