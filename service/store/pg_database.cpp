/*
 * Runs SQL on PostgreSQL through libpq over a pool with a fixed number of places. A lease takes a
 * connection out of the pool, prepare turns SQL text into a statement cached on that connection,
 * and the statement binds its parameters, executes and reads rows; the end of the lease returns
 * the connection. Failed statements become a StoreError with the server's SQLSTATE, or an empty
 * one when no answer came. The mutex guards the list of idle connections, while a leased
 * connection is used by its holder without a lock.
 */
#include "store/pg_database.h"

#include "store/pg_migrations.h"

#include <endian.h>

#include <charconv>
#include <cstring>

namespace zandel::service {

namespace {

// Type ids of the built-in types the stores read (pg_type.oid).
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;

// Asks the server for binary values; columnInt and columnDouble depend on this, as they read raw
// bytes.
constexpr int kBinaryResults = 1;

// The failure's text without any value the statement carried: data exceptions
// (class 22) quote the offending input, so only their SQLSTATE is kept.
std::string describeFailure(const char* action, const PGresult* result, PGconn* connection) {
    std::string message = std::string("database ") + action + " failed";
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) {
        // No answer from the server: the connection broke or could not be used.
        const char* text = PQerrorMessage(connection);
        std::string reason = text != nullptr ? text : "";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        return message + ": " + (reason.empty() ? "no answer from the server" : reason);
    }
    message += std::string(" (SQLSTATE ") + state + ")";
    if (std::strncmp(state, "22", 2) != 0) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        if (primary != nullptr) {
            message += std::string(": ") + primary;
        }
    } else if (const char* column = PQresultErrorField(result, PG_DIAG_COLUMN_NAME)) {
        message += std::string(": bad value for column ") + column;
    }
    return message;
}

std::string sqlStateOf(const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr ? state : "";
}

} // namespace

bool isPgUrl(const std::string& url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

// Names the database for use in messages. Only user, host, port and database name are picked, so a
// password in the URL is left out. User app, host db, port 5432 and database chat give
// app@db:5432/chat; the database name alone gives localhost/chat.
std::string describePgUrl(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (options == nullptr) {
        // The parser's message may quote parts of the URL, so it is freed without being passed on.
        PQfreemem(error);
        return "an unreadable PostgreSQL URL";
    }
    std::string user, host, port, database;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val == nullptr) {
            continue;
        }
        const std::string keyword = option->keyword;
        if (keyword == "user") {
            user = option->val;
        } else if (keyword == "host" || (keyword == "hostaddr" && host.empty())) {
            host = option->val;
        } else if (keyword == "port") {
            port = option->val;
        } else if (keyword == "dbname") {
            database = option->val;
        }
    }
    PQconninfoFree(options);
    std::string described = user.empty() ? "" : user + "@";
    described += host.empty() ? "localhost" : host;
    described += port.empty() ? "" : ":" + port;
    described += "/" + database;
    return described;
}

// --- PgStatement ---------------------------------------------------------------

PgStatement::PgStatement(PgConnection& connection, const std::string& name)
    : connection_(&connection), name_(&name) {}

// Parameters count from 1 as in SQL. Binding number 3 first grows the list to three, and the first
// two stay NULL until bound. The reset drops leftovers of an earlier bind, such as a borrowed
// pointer, which execute would prefer over owned text.
PgStatement::Parameter& PgStatement::slot(int index) {
    if (index < 1) {
        throw StoreError::fromSqlState("database bind failed: parameter index below 1", "");
    }
    if (parameters_.size() < static_cast<std::size_t>(index)) {
        parameters_.resize(static_cast<std::size_t>(index));
    }
    Parameter& parameter = parameters_[static_cast<std::size_t>(index) - 1];
    parameter = Parameter{};
    return parameter;
}

// Integers travel as text, which the server parses into the parameter's own type; a binary value
// would have to match that type's exact width.
PgStatement& PgStatement::bind(int index, std::int64_t value) {
    Parameter& parameter = slot(index);
    parameter.owned = std::to_string(value);
    parameter.size = parameter.owned.size();
    parameter.null = false;
    return *this;
}

PgStatement& PgStatement::bind(int index, double value) {
    Parameter& parameter = slot(index);
    // to_chars writes the shortest digits that read back as the same double, whatever the locale.
    // That form needs at most 24 characters, so the buffer cannot overflow.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    parameter.owned.assign(digits, written.ptr);
    parameter.size = parameter.owned.size();
    parameter.null = false;
    return *this;
}

PgStatement& PgStatement::bind(int index, std::string_view text) {
    Parameter& parameter = slot(index);
    parameter.owned.assign(text);
    parameter.size = text.size();
    // In binary format libpq goes by the size; in text format it would stop at the first zero
    // byte.
    parameter.binary = true;
    parameter.null = false;
    return *this;
}

PgStatement& PgStatement::bind(int index, Blob blob) {
    return bind(index, blob.bytes);
}

// Stores only a pointer, so the caller's text must stay alive and unchanged until execute returns.
// The view need not end in a zero byte, which is why it is sent as binary with its size.
PgStatement& PgStatement::bind(int index, BorrowedText text) {
    Parameter& parameter = slot(index);
    parameter.borrowed = text.text.data();
    parameter.size = text.text.size();
    parameter.binary = true;
    parameter.null = false;
    return *this;
}

PgStatement& PgStatement::bind(int index, std::nullptr_t) {
    slot(index);
    return *this;
}

PgStatement& PgStatement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

// Fills the parallel arrays libpq expects. Their pointers lead into parameters_, which stays
// untouched during the blocking call. A NULL parameter is a null pointer with size and format left
// at 0.
void PgStatement::execute() {
    const std::size_t count = parameters_.size();
    std::vector<const char*> values(count);
    std::vector<int> sizes(count);
    std::vector<int> formats(count);
    static const char kEmpty[] = "";
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& parameter = parameters_[i];
        if (parameter.null) {
            values[i] = nullptr;
            continue;
        }
        const char* data =
            parameter.borrowed != nullptr ? parameter.borrowed : parameter.owned.c_str();
        // An empty borrowed view may have no storage; the server needs a pointer.
        values[i] = data != nullptr ? data : kEmpty;
        sizes[i] = static_cast<int>(parameter.size);
        formats[i] = parameter.binary ? 1 : 0;
    }
    result_.reset(PQexecPrepared(connection_->handle(), name_->c_str(), static_cast<int>(count),
                                 values.data(), sizes.data(), formats.data(), kBinaryResults));
    const ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        connection_->fail("statement", result_.get());
    }
    row_ = -1;
}

// The first call executes the query; later calls only move through the rows already received. With
// two rows, row_ goes from -1 to 0, 1 and then 2, where it stays while further calls return false.
// Columns may be read only after a true.
bool PgStatement::step() {
    if (!result_) {
        execute();
    }
    if (row_ + 1 >= PQntuples(result_.get())) {
        row_ = PQntuples(result_.get());
        return false;
    }
    ++row_;
    return true;
}

// Executes on every call, unlike step, and returns the number of affected rows, which tells a
// caller whether an UPDATE found its row. A command that reports no count gives 0.
std::int64_t PgStatement::run() {
    execute();
    const char* tuples = PQcmdTuples(result_.get());
    std::int64_t affected = 0;
    if (tuples != nullptr && *tuples != '\0') {
        std::from_chars(tuples, tuples + std::strlen(tuples), affected);
    }
    return affected;
}

// NULL reads as 0, so a caller that must tell the two apart asks columnIsNull. The type the server
// reports decides how many bytes are read.
std::int64_t PgStatement::columnInt(int column) const {
    if (PQgetisnull(result_.get(), row_, column)) {
        return 0;
    }
    const char* bytes = PQgetvalue(result_.get(), row_, column);
    switch (PQftype(result_.get(), column)) {
    case kInt8Oid: {
        std::uint64_t value = 0;
        // Binary integers arrive in network byte order and without promised alignment, hence the
        // copy and the swap.
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<std::int64_t>(be64toh(value));
    }
    case kInt4Oid: {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        // Casting to the signed type before widening keeps the sign: FFFFFFFF becomes -1, not
        // 4294967295.
        return static_cast<std::int32_t>(be32toh(value));
    }
    case kInt2Oid: {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<std::int16_t>(be16toh(value));
    }
    case kBoolOid:
        return bytes[0] != 0 ? 1 : 0;
    default:
        throw StoreError::fromSqlState(
            "database read failed: column " + std::to_string(column) + " is not an integer", "");
    }
}

double PgStatement::columnDouble(int column) const {
    if (PQgetisnull(result_.get(), row_, column)) {
        return 0;
    }
    const char* bytes = PQgetvalue(result_.get(), row_, column);
    switch (PQftype(result_.get(), column)) {
    case kFloat8Oid: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, bytes, sizeof bits);
        bits = be64toh(bits);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case kFloat4Oid: {
        std::uint32_t bits = 0;
        std::memcpy(&bits, bytes, sizeof bits);
        bits = be32toh(bits);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default:
        // Integer columns can be read as doubles too; for types columnInt does not handle, it
        // throws.
        return static_cast<double>(columnInt(column));
    }
}

// The length comes from libpq, so zero bytes inside a value survive. NULL and an empty value both
// give an empty string.
std::string PgStatement::columnText(int column) const {
    if (PQgetisnull(result_.get(), row_, column)) {
        return {};
    }
    return std::string(PQgetvalue(result_.get(), row_, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
}

bool PgStatement::columnIsNull(int column) const {
    return PQgetisnull(result_.get(), row_, column) != 0;
}

// --- PgConnection ----------------------------------------------------------------

PgConnection::PgConnection(const std::string& url, const std::string& describedAs)
    : describedAs_(describedAs) {
    handle_ = PQconnectdb(url.c_str());
    if (handle_ == nullptr || PQstatus(handle_) != CONNECTION_OK) {
        // libpq returns a handle even for a failed connection, and its message must be copied
        // before PQfinish frees it. The handle is released here because a constructor that throws
        // gets no destructor call.
        std::string reason = handle_ != nullptr ? PQerrorMessage(handle_) : "out of memory";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
            reason.pop_back();
        }
        PQfinish(handle_);
        handle_ = nullptr;
        throw StoreError::fromSqlState(
            "cannot connect to the database " + describedAs_ + ": " + reason, "08001");
    }
    if (PQsetClientEncoding(handle_, "UTF8") != 0) {
        fail("set encoding", nullptr);
    }
}

PgConnection::~PgConnection() {
    PQfinish(handle_);
}

// Each SQL text is prepared once per connection, since prepared statements belong to the server
// session: the first is named zs1, the second zs2. An entry is added only after the server accepts
// the text. The returned statement points to this connection and the stored name, so it must not
// outlive the connection.
PgStatement PgConnection::prepare(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        const std::string name = "zs" + std::to_string(prepared_.size() + 1);
        PgResultHandle result(PQprepare(handle_, name.c_str(), sql.c_str(), 0, nullptr));
        if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
            fail("prepare", result.get());
        }
        found = prepared_.emplace(sql, name).first;
    }
    return PgStatement(*this, found->second);
}

void PgConnection::execute(const std::string& sql) {
    PgResultHandle result(PQexec(handle_, sql.c_str()));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail("execute", result.get());
    }
}

// Sends no query and so costs no round trip; a link that died silently can still pass and fail at
// its first statement. An open transaction also disqualifies the connection, as the next holder
// would continue inside it.
bool PgConnection::usable() {
    if (PQstatus(handle_) != CONNECTION_OK || PQtransactionStatus(handle_) != PQTRANS_IDLE) {
        return false;
    }
    // Reads what the server sent while the connection sat idle; a server that shut
    // down closed the socket, which marks the connection bad here.
    return PQconsumeInput(handle_) == 1 && PQstatus(handle_) == CONNECTION_OK;
}

void PgConnection::fail(const char* action, const PGresult* result) const {
    throw StoreError::fromSqlState(describeFailure(action, result, handle_), sqlStateOf(result));
}

// --- PgDatabase ------------------------------------------------------------------

PgDatabase::Lease::Lease(PgDatabase& database, std::unique_ptr<PgConnection> connection)
    : database_(&database), connection_(std::move(connection)) {}

// An emptied lease must not call giveBack, because handing back null adds a place and the pool
// would grow.
PgDatabase::Lease::~Lease() {
    if (database_ != nullptr && connection_) {
        database_->giveBack(std::move(connection_));
    }
}

// Migrations run on the first connection before the others open. That one exists even when
// connections is 0; with 4, the loop adds three more. A connection that cannot be opened makes
// construction fail.
PgDatabase::PgDatabase(const std::string& url, std::size_t connections, bool migrate)
    : url_(url), description_(describePgUrl(url)) {
    auto first = std::make_unique<PgConnection>(url_, description_);
    if (migrate) {
        applyPgMigrations(*first);
    }
    idle_.push_back(std::move(first));
    for (std::size_t i = 1; i < connections; ++i) {
        idle_.push_back(std::make_unique<PgConnection>(url_, description_));
    }
}

// Blocks without a time limit while the pool is empty, then takes the place returned last. A null
// entry is a place without a connection. Checking and reconnecting happen after the lock is
// released, so a slow server does not hold up other threads.
PgDatabase::Lease PgDatabase::lease() {
    std::unique_ptr<PgConnection> connection;
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return !idle_.empty(); });
        connection = std::move(idle_.back());
        idle_.pop_back();
    }
    if (!connection || !connection->usable()) {
        connection.reset();
        try {
            connection = std::make_unique<PgConnection>(url_, description_);
        } catch (...) {
            // The place stays in the pool; the next lease tries again.
            giveBack(nullptr);
            throw;
        }
    }
    return Lease(*this, std::move(connection));
}

// Accepts null as a place that has no connection yet. Every lease removes one entry and this puts
// one back, which keeps the number of places constant.
void PgDatabase::giveBack(std::unique_ptr<PgConnection> connection) {
    // A connection that broke, or is stuck in a failed transaction, is dropped and
    // its place reconnects at the next lease.
    if (connection && (PQstatus(connection->handle()) != CONNECTION_OK ||
                       PQtransactionStatus(connection->handle()) != PQTRANS_IDLE)) {
        connection.reset();
    }
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    available_.notify_one();
}

// The result is freed unread: if the rollback fails, the connection is broken or still in a
// transaction, and giveBack drops it.
void PgDatabase::rollbackQuietly(PgConnection& connection) {
    PgResultHandle result(PQexec(connection.handle(), "ROLLBACK"));
}

} // namespace zandel::service
