#pragma once
// A small RAII layer over SQLite: a pool of connections to one file, prepared
// statements with bound parameters only, and transactions. Store implementations
// use it; handlers never see SQL.
#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandel::service {

// A failure of the database (I/O, full disk, constraint, lost connection). The
// message holds the engine's text, never a bound value.
class StoreError : public std::runtime_error {
public:
    // A SQLite failure with its (extended) result code.
    StoreError(const std::string& what, int code)
        : std::runtime_error(what), code_(code), constraint_((code & 0xff) == SQLITE_CONSTRAINT) {}

    // A PostgreSQL failure with its SQLSTATE (empty when the connection failed
    // before the server answered).
    static StoreError fromSqlState(const std::string& what, const std::string& sqlState) {
        StoreError error(what, SQLITE_ERROR);
        error.sqlState_ = sqlState;
        // Class 23: integrity constraint violations (unique, foreign key, check, …).
        error.constraint_ = sqlState.size() == 5 && sqlState.starts_with("23");
        return error;
    }

    int code() const { return code_; }
    const std::string& sqlState() const { return sqlState_; }
    // A unique, foreign-key or other constraint refused the write, on either engine.
    bool isConstraint() const { return constraint_; }

private:
    int code_;
    bool constraint_;
    std::string sqlState_;
};

struct Blob {
    std::string_view bytes;
};

// Text bound without a copy, for large values: it must stay alive and unchanged
// until the statement ends (bind and run it in one expression).
struct BorrowedText {
    std::string_view text;
};

class Connection;

// One use of a prepared statement. Bind by 1-based index, step, read columns.
// The statement is reset when this object ends.
class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* handle, bool* inUse, bool owned);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, Blob blob);
    Statement& bind(int index, BorrowedText text);
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, const std::optional<std::string>& text);

    // Binds every argument in order, starting at index 1.
    template <typename... Values> Statement& bindAll(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // true while a row is available; false when done.
    bool step();
    // Steps to the end; for statements that return no rows.
    void run();

    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    std::string columnBlob(int column) const;
    bool columnIsNull(int column) const;

private:
    Connection& connection_;
    sqlite3_stmt* handle_;
    bool* inUse_;
    bool owned_;
};

class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A statement for this SQL text, prepared once per connection and reused.
    Statement prepare(std::string_view sql);
    // Runs SQL text without parameters (schema changes, pragmas).
    void execute(const std::string& sql);
    std::int64_t lastInsertRowId() const;
    int changes() const;

    [[noreturn]] void fail(const char* action, int code) const;
    sqlite3* handle() const { return handle_; }

private:
    struct Cached {
        sqlite3_stmt* handle = nullptr;
        bool inUse = false;
    };
    sqlite3* handle_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Cached>> cache_;
};

// A pool of connections to one database file.
class Database {
public:
    // Opens (creating when missing) the file with owner-only permissions, WAL and
    // foreign keys, and brings its schema up to date.
    Database(const std::filesystem::path& file, std::size_t connections);

    class Lease {
    public:
        Lease(Database& database, std::unique_ptr<Connection> connection);
        ~Lease();
        Lease(Lease&&) = default;
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }

    private:
        Database* database_;
        std::unique_ptr<Connection> connection_;
    };

    // Waits for a free connection.
    Lease lease();

    // Runs `work(Connection&)` on a leased connection.
    template <typename Work> auto read(Work&& work) {
        Lease leased = lease();
        return work(*leased);
    }

    // Runs `work(Connection&)` inside BEGIN IMMEDIATE … COMMIT; rolls back when it throws.
    // Transactions of this process take turns in one queue, so a writer waits for
    // the one before it however long that takes, instead of failing as "database
    // is locked" when SQLite's busy wait runs out.
    template <typename Work> auto transaction(Work&& work) {
        Lease leased = lease();
        std::lock_guard writerTurn(writerQueue_);
        Connection& connection = *leased;
        connection.execute("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work(connection))>) {
                work(connection);
                connection.execute("COMMIT");
            } else {
                auto result = work(connection);
                connection.execute("COMMIT");
                return result;
            }
        } catch (...) {
            sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    const std::filesystem::path& file() const { return file_; }

private:
    void giveBack(std::unique_ptr<Connection> connection);

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writerQueue_;
};

} // namespace zandel::service
