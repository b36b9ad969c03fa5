/*
 * Wraps SQLite in three layers. A Database opens a pool of connections on one file and lends them
 * out; a Lease gives its connection back when destroyed. A Connection prepares SQL and keeps
 * compiled statements for reuse; a Statement binds values, steps through rows and releases its
 * cache entry when destroyed. A Statement refers to its Connection, so it must be gone before the
 * lease ends.
 */
#include "store/database.h"

#include "store/migrations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandel::service {

namespace {

// Creates the file's folder (0700) and the file itself (0600) before SQLite opens
// it, so no other user can read the accounts.
void prepareFile(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }
    // An existing database keeps its content, as there is no O_TRUNC, and fchmod tightens a file
    // that was there before. Closing the descriptor drops this process's POSIX locks on the file,
    // so this must run before a connection opens it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw StoreError("cannot create the database file " + file.string(), SQLITE_CANTOPEN);
    }
    ::fchmod(fd, 0600);
    ::close(fd);
}

constexpr int kBusyWaitMillis = 30000;

} // namespace

// --- Statement ---------------------------------------------------------------

Statement::Statement(Connection& connection, sqlite3_stmt* handle, bool* inUse, bool owned)
    : connection_(connection), handle_(handle), inUse_(inUse), owned_(owned) {}

Statement::~Statement() {
    if (owned_) {
        sqlite3_finalize(handle_);
        return;
    }
    // A cached statement outlives this object: the reset ends its read, and clearing the bindings
    // keeps old values from reaching the next user of the same SQL.
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
    *inUse_ = false;
}

Statement& Statement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(handle_, index, value);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, double value) {
    const int code = sqlite3_bind_double(handle_, index, value);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    const int code = sqlite3_bind_text64(handle_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, BorrowedText text) {
    // SQLITE_STATIC makes no copy: the caller's text must stay alive and unchanged until the
    // parameter is bound again or this statement is destroyed.
    const int code = sqlite3_bind_text64(handle_, index, text.text.data(), text.text.size(),
                                         SQLITE_STATIC, SQLITE_UTF8);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, Blob blob) {
    const int code =
        sqlite3_bind_blob64(handle_, index, blob.bytes.data(), blob.bytes.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    const int code = sqlite3_bind_null(handle_, index);
    if (code != SQLITE_OK) {
        connection_.fail("bind", code);
    }
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, nullptr);
}

bool Statement::step() {
    const int code = sqlite3_step(handle_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    connection_.fail("step", code);
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(handle_, column);
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(handle_, column);
}

std::string Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    // Read after the text, since the size must be that of the converted UTF-8. NULL and an empty
    // text both come back as an empty string; columnIsNull tells them apart.
    const int size = sqlite3_column_bytes(handle_, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::string Statement::columnBlob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle_, column));
    const int size = sqlite3_column_bytes(handle_, column);
    return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

// --- Connection --------------------------------------------------------------

Connection::Connection(const std::filesystem::path& file) {
    // Without SQLITE_OPEN_CREATE the file must exist already, hence prepareFile. NOMUTEX leaves
    // out SQLite's own locking of the connection, so only one thread at a time may use it; holding
    // a lease gives that.
    const int code = sqlite3_open_v2(file.c_str(), &handle_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
        // A failed open can still leave a handle to close, and the destructor does not run when
        // the constructor throws.
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw StoreError("cannot open the database: " + message, code);
    }
    // Codes in StoreError then carry the detail: a unique violation is 2067 rather than the plain
    // constraint code 19.
    sqlite3_extended_result_codes(handle_, 1);
    // Writers of this process queue in Database::transaction; the busy wait covers
    // single-statement writes and other processes (the reviewer commands).
    sqlite3_busy_timeout(handle_, kBusyWaitMillis);
    execute("PRAGMA foreign_keys = ON");
    execute("PRAGMA journal_mode = WAL");
    // An acknowledged write survives a power loss: each commit is synced to disk.
    execute("PRAGMA synchronous = FULL");
}

Connection::~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, cached] : cache_) {
        sqlite3_finalize(cached->handle);
    }
    sqlite3_close(handle_);
}

Statement Connection::prepare(std::string_view sql) {
    // The key is the exact SQL text and entries stay until the connection closes, so values belong
    // in bind; written into the SQL, each new value would add an entry.
    auto found = cache_.find(std::string(sql));
    if (found != cache_.end() && !found->second->inUse) {
        found->second->inUse = true;
        return Statement(*this, found->second->handle, &found->second->inUse, false);
    }
    sqlite3_stmt* handle = nullptr;
    const int code = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
    if (code != SQLITE_OK) {
        fail("prepare", code);
    }
    if (found != cache_.end()) {
        // The cached one is busy (nested use of the same SQL): use a private copy.
        return Statement(*this, handle, nullptr, true);
    }
    // The heap keeps the flag at a fixed address, so the pointer held by a Statement stays valid
    // when the cache grows.
    auto cached = std::make_unique<Cached>();
    cached->handle = handle;
    cached->inUse = true;
    bool* inUse = &cached->inUse;
    cache_.emplace(std::string(sql), std::move(cached));
    return Statement(*this, handle, inUse, false);
}

void Connection::execute(const std::string& sql) {
    const int code = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        fail("execute", code);
    }
}

std::int64_t Connection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(handle_);
}

int Connection::changes() const {
    return sqlite3_changes(handle_);
}

void Connection::fail(const char* action, int code) const {
    // sqlite3_errmsg describes the latest call on this connection, so fail has to come before any
    // other SQLite call.
    throw StoreError(std::string("database ") + action + " failed: " + sqlite3_errmsg(handle_),
                     code);
}

// --- Database ----------------------------------------------------------------

Database::Lease::Lease(Database& database, std::unique_ptr<Connection> connection)
    : database_(&database), connection_(std::move(connection)) {}

Database::Lease::~Lease() {
    if (connection_) {
        database_->giveBack(std::move(connection_));
    }
}

Database::Database(const std::filesystem::path& file, std::size_t connections) : file_(file) {
    prepareFile(file);
    auto first = std::make_unique<Connection>(file);
    // Migrations run on the first connection before the others open. A count of 4 gives this one
    // plus three from the loop; 0 still gives one.
    applyMigrations(*first);
    idle_.push_back(std::move(first));
    for (std::size_t i = 1; i < connections; ++i) {
        idle_.push_back(std::make_unique<Connection>(file));
    }
}

Database::Lease Database::lease() {
    std::unique_lock lock(mutex_);
    // Waits without a time limit, so a thread that asks for a second lease while holding one can
    // block for good when the pool is empty.
    available_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void Database::giveBack(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    available_.notify_one();
}

} // namespace zandel::service
