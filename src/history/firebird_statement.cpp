// Prepared statements of the Firebird layer: parameters bound by value,
// result columns read back as 64-bit integers or texts.

#include "history/firebird_client.h"

#include <cstring>
#include <variant>
#include <vector>

namespace velmar::history::fb {

// Named, not anonymous: the statement's members are made of these types.
namespace statement_detail {

struct NullValue {};
using Value = std::variant<NullValue, int32_t, std::string>;

enum class ColumnKind { Int, Text };

struct Column {
    ColumnKind kind = ColumnKind::Text;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

} // namespace statement_detail

using namespace statement_detail;

// Owns one prepared statement and its open cursor; outMeta and outBuf describe one result row, and
// params and paramCharSets always have the input message's parameter count, set by prepare().
struct Statement::Impl {
    IStatement* stmt = nullptr;
    IResultSet* cursor = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> outBuf;
    std::vector<Column> columns;
    std::vector<Value> params;
    std::vector<unsigned> paramCharSets;

    // The cursor is closed before the statement it came from is freed; a failed free still
    // releases the handle.
    ~Impl() {
        closeCursor();
        if (stmt) {
            QuietStatus st;
            stmt->free(st.get());
            if (st.failed())
                stmt->release();
        }
        if (outMeta)
            outMeta->release();
    }

    // cursor is cleared whether or not the close succeeded, so later calls do nothing.
    void closeCursor() {
        if (!cursor)
            return;
        QuietStatus st;
        cursor->close(st.get());
        if (st.failed())
            cursor->release();
        cursor = nullptr;
    }

    // The input message as the bound values describe it.
    RefPtr<IMessageMetadata> inputMetadata(ThrowStatusWrapper* st) const {
        RefPtr<IMetadataBuilder> b(
            api().master->getMetadataBuilder(st, static_cast<unsigned>(params.size())));
        for (unsigned i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            if (std::holds_alternative<int32_t>(v)) {
                // The added 1 sets the low bit of the type, which marks the field as nullable;
                // every field needs it so that NULL can be sent.
                b->setType(st, i, SQL_LONG + 1);
                b->setLength(st, i, sizeof(int32_t));
                b->setScale(st, i, 0);
            } else {
                // A NullValue also lands here and is described as an empty text.
                const auto* text = std::get_if<std::string>(&v);
                unsigned len = text ? static_cast<unsigned>(text->size()) : 0;
                b->setType(st, i, SQL_VARYING + 1);
                // Length is the text's byte count, with a minimum of 1: "abc" gives 3, while ""
                // and NULL both give 1.
                b->setLength(st, i, len == 0 ? 1 : len);
                // A text is sent in the character set that prepare() read for that parameter, or 0
                // where the parameter is not a text.
                b->setCharSet(st, i, paramCharSets[i]);
            }
        }
        return RefPtr<IMessageMetadata>(b->getMetadata(st));
    }

    // Zero-filled, so a NULL parameter carries only its flag and its data bytes stay 0.
    std::vector<unsigned char> inputBuffer(ThrowStatusWrapper* st, IMessageMetadata* meta) const {
        std::vector<unsigned char> buf(meta->getMessageLength(st), 0);
        for (unsigned i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            int16_t nullFlag = std::holds_alternative<NullValue>(v) ? -1 : 0;
            std::memcpy(buf.data() + meta->getNullOffset(st, i), &nullFlag, sizeof nullFlag);
            unsigned offset = meta->getOffset(st, i);
            if (const auto* n = std::get_if<int32_t>(&v)) {
                std::memcpy(buf.data() + offset, n, sizeof *n);
            } else if (const auto* text = std::get_if<std::string>(&v)) {
                // A VARYING field is laid out as a 16-bit byte count followed by the bytes.
                auto len = static_cast<uint16_t>(text->size());
                std::memcpy(buf.data() + offset, &len, sizeof len);
                std::memcpy(buf.data() + offset + sizeof len, text->data(), text->size());
            }
        }
        return buf;
    }
};

Statement::Statement() : impl_(std::make_unique<Impl>()) {}
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

Result<Statement> Statement::prepare(Connection& connection, Transaction& transaction,
                                     std::string_view sql) {
    // Needs an attached connection and an active transaction; the statement is prepared within
    // that transaction.
    if (!connection.impl_->att || !transaction.active())
        return Error{ErrorKind::Database, kNoTransactionMessage};
    try {
        StatusScope st;
        Statement s;
        Impl& m = *s.impl_;
        m.stmt = connection.impl_->att->prepare(
            st.get(), transaction.impl_->tra, static_cast<unsigned>(sql.size()),
            std::string(sql).c_str(), static_cast<unsigned>(connection.impl_->dialect),
            IStatement::PREPARE_PREFETCH_METADATA);

        RefPtr<IMessageMetadata> in(m.stmt->getInputMetadata(st.get()));
        unsigned inCount = in->getCount(st.get());
        // Every parameter starts as NULL, so an unbound one is sent as NULL.
        m.params.assign(inCount, NullValue{});
        m.paramCharSets.assign(inCount, 0);
        for (unsigned i = 0; i < inCount; ++i) {
            // The nullable bit is masked off before the type is compared, here and for the output
            // columns.
            if (isTextType(in->getType(st.get(), i) & ~1u))
                m.paramCharSets[i] = in->getCharSet(st.get(), i);
        }

        // Result columns come back as 64-bit integers or as texts, whatever
        // their declared type, so the reader needs only two accessors.
        RefPtr<IMessageMetadata> out(m.stmt->getOutputMetadata(st.get()));
        unsigned outCount = out->getCount(st.get());
        // A statement without result columns, such as an INSERT, keeps outMeta null, outBuf empty
        // and columns empty.
        if (outCount > 0) {
            RefPtr<IMetadataBuilder> b(out->getBuilder(st.get()));
            m.columns.resize(outCount);
            for (unsigned i = 0; i < outCount; ++i) {
                unsigned type = out->getType(st.get(), i) & ~1u;
                int scale = out->getScale(st.get(), i);
                // Only unscaled integers become Int columns. A scaled value such as NUMERIC(9,2)
                // holding 12.50 falls to the last branch and arrives as text, where intAt() reads
                // 0 because parsing stops at the '.'.
                if (isIntegerType(type) && scale == 0) {
                    b->setType(st.get(), i, SQL_INT64 + 1);
                    b->setLength(st.get(), i, sizeof(int64_t));
                    m.columns[i].kind = ColumnKind::Int;
                } else if (isTextType(type)) {
                    b->setType(st.get(), i, SQL_VARYING + 1);
                    b->setLength(st.get(), i, out->getLength(st.get(), i));
                    m.columns[i].kind = ColumnKind::Text;
                } else {
                    // Any other type is asked for as a 64-byte text in character set 0, and the
                    // server converts the value to that text.
                    b->setType(st.get(), i, SQL_VARYING + 1);
                    b->setLength(st.get(), i, 64);
                    b->setScale(st.get(), i, 0);
                    b->setCharSet(st.get(), i, 0);
                    m.columns[i].kind = ColumnKind::Text;
                }
            }
            m.outMeta = b->getMetadata(st.get());
            m.outBuf.assign(m.outMeta->getMessageLength(st.get()), 0);
            // Offsets are read only from the final metadata, because the retyping changes the
            // row's layout.
            for (unsigned i = 0; i < outCount; ++i) {
                m.columns[i].offset = m.outMeta->getOffset(st.get(), i);
                m.columns[i].nullOffset = m.outMeta->getNullOffset(st.get(), i);
            }
        }
        return s;
    } catch (const FbException& e) {
        return fbError(e);
    }
}

// A default-constructed statement reports 0 parameters and 0 columns.
unsigned Statement::parameterCount() const {
    return static_cast<unsigned>(impl_->params.size());
}
unsigned Statement::columnCount() const {
    return static_cast<unsigned>(impl_->columns.size());
}

// An index past the parameter count is ignored without an error, and so is any call on a statement
// that has no parameters.
void Statement::bindInt(unsigned index, int32_t value) {
    if (index < impl_->params.size())
        impl_->params[index] = value;
}

void Statement::bindText(unsigned index, std::string bytes) {
    if (index < impl_->params.size())
        impl_->params[index] = std::move(bytes);
}

void Statement::bindNull(unsigned index) {
    if (index < impl_->params.size())
        impl_->params[index] = NullValue{};
}

// Resets every parameter to NULL, so that a reused statement does not send the values of its last
// run.
void Statement::clearBindings() {
    for (auto& p : impl_->params)
        p = NullValue{};
}

// The input message is rebuilt from the current bindings on each run; with no parameters no
// message is passed.
Status Statement::execute(Transaction& transaction) {
    if (!impl_->stmt || !transaction.active())
        return Error{ErrorKind::Database, kNotPreparedMessage};
    try {
        StatusScope st;
        if (impl_->params.empty()) {
            impl_->stmt->execute(st.get(), transaction.impl_->tra, nullptr, nullptr, nullptr,
                                 nullptr);
        } else {
            auto meta = impl_->inputMetadata(st.get());
            auto buf = impl_->inputBuffer(st.get(), meta.get());
            impl_->stmt->execute(st.get(), transaction.impl_->tra, meta.get(), buf.data(), nullptr,
                                 nullptr);
        }
        return okStatus();
    } catch (const FbException& e) {
        return fbError(e);
    }
}

Status Statement::open(Transaction& transaction) {
    if (!impl_->stmt || !transaction.active())
        return Error{ErrorKind::Database, kNotPreparedMessage};
    // The previous cursor is closed first. If opening then fails, cursor stays null and fetch()
    // returns false.
    impl_->closeCursor();
    try {
        StatusScope st;
        RefPtr<IMessageMetadata> meta;
        std::vector<unsigned char> buf;
        if (!impl_->params.empty()) {
            meta = impl_->inputMetadata(st.get());
            buf = impl_->inputBuffer(st.get(), meta.get());
        }
        // Passing outMeta makes the rows arrive in the retyped layout that the accessors read from
        // outBuf.
        impl_->cursor =
            impl_->stmt->openCursor(st.get(), transaction.impl_->tra, meta.get(),
                                    buf.empty() ? nullptr : buf.data(), impl_->outMeta, 0);
        return okStatus();
    } catch (const FbException& e) {
        return fbError(e);
    }
}

// Returns the first open or fetch error. After the last row the cursor stays open until close(),
// the next open() or destruction.
Status Statement::forEachRow(Transaction& transaction, const std::function<void()>& row) {
    if (Status o = open(transaction); !o)
        return o;
    for (;;) {
        auto more = fetch();
        if (!more)
            return more.error();
        if (!*more)
            return okStatus();
        row();
    }
}

// Without an open cursor this reports the end of the rows, not an error. Each row overwrites
// outBuf, so a column must be read before the next fetch.
Result<bool> Statement::fetch() {
    if (!impl_->cursor)
        return false;
    try {
        StatusScope st;
        int r = impl_->cursor->fetchNext(st.get(), impl_->outBuf.data());
        return r == IStatus::RESULT_OK;
    } catch (const FbException& e) {
        return fbError(e);
    }
}

void Statement::close() {
    impl_->closeCursor();
}

// A column past the count reads as NULL, so intAt() gives 0 and textAt() gives "". Before the
// first fetch, the zeroed buffer reads as not NULL.
bool Statement::isNull(unsigned column) const {
    if (column >= impl_->columns.size())
        return true;
    int16_t flag = 0;
    std::memcpy(&flag, impl_->outBuf.data() + impl_->columns[column].nullOffset, sizeof flag);
    return flag != 0;
}

// A text must be a number and nothing more: "42" gives 42, but "4x", "" or a trailing blank gives
// 0.
int64_t Statement::intAt(unsigned column) const {
    if (isNull(column))
        return 0;
    const Column& c = impl_->columns[column];
    if (c.kind == ColumnKind::Int) {
        int64_t v = 0;
        std::memcpy(&v, impl_->outBuf.data() + c.offset, sizeof v);
        return v;
    }
    std::string text = textAt(column);
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        return used == text.size() ? v : 0;
    } catch (...) {
        return 0;
    }
}

std::string Statement::textAt(unsigned column) const {
    if (isNull(column))
        return {};
    const Column& c = impl_->columns[column];
    // intAt() reads Int columns directly, so the two accessors never call each other in a loop.
    if (c.kind == ColumnKind::Int)
        return std::to_string(intAt(column));
    uint16_t len = 0;
    std::memcpy(&len, impl_->outBuf.data() + c.offset, sizeof len);
    const auto* p = reinterpret_cast<const char*>(impl_->outBuf.data() + c.offset + sizeof len);
    // Exactly the stored byte count is copied, with no character set conversion and no terminator.
    return std::string(p, len);
}

} // namespace velmar::history::fb
