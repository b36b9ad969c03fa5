#pragma once
// A small RAII layer over libpq, the PostgreSQL twin of database.h: a pool of
// connections to one server URL, statements prepared once per connection with
// bound parameters only ($1, $2, …), and transactions. Store implementations use
// it; handlers never see SQL.
#include "store/database.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandel::service {

class PgConnection;

struct PgResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResultHandle = std::unique_ptr<PGresult, PgResultDeleter>;

// One run of a prepared statement. Bind by 1-based index, then step() through the
// rows (the statement runs at the first step) or run() it. Results come in binary
// form, so bytea columns arrive as their bytes without escaping.
class PgStatement {
public:
    PgStatement(PgConnection& connection, const std::string& name);
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;
    PgStatement(PgStatement&&) = default;

    PgStatement& bind(int index, std::int64_t value);
    PgStatement& bind(int index, int value) {
        return bind(index, static_cast<std::int64_t>(value));
    }
    PgStatement& bind(int index, bool value) { return bind(index, value ? 1 : 0); }
    PgStatement& bind(int index, double value);
    // Text is copied: the statement may run after the value is gone.
    PgStatement& bind(int index, std::string_view text);
    PgStatement& bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    PgStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    // Bytes (bytea), copied.
    PgStatement& bind(int index, Blob blob);
    // Text sent straight from the caller's memory, for large values: it must stay
    // alive and unchanged until the statement ran (bind and run it in one expression).
    PgStatement& bind(int index, BorrowedText text);
    PgStatement& bind(int index, std::nullptr_t);
    PgStatement& bind(int index, const std::optional<std::string>& text);

    // Binds every argument in order, starting at $1.
    template <typename... Values> PgStatement& bindAll(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // true while a row is available; false when done.
    bool step();
    // Runs the statement; returns how many rows it inserted, changed or deleted.
    std::int64_t run();

    // Integer columns (smallint, integer, bigint, boolean as 0/1).
    std::int64_t columnInt(int column) const;
    // Floating-point columns (real, double precision).
    double columnDouble(int column) const;
    // Text or bytea columns, as their bytes.
    std::string columnText(int column) const;
    std::string columnBlob(int column) const { return columnText(column); }
    bool columnIsNull(int column) const;

private:
    struct Parameter {
        std::string owned;              // the value when copied
        const char* borrowed = nullptr; // the value when borrowed
        std::size_t size = 0;
        bool binary = false; // text/bytea go as raw bytes; numbers as decimal text
        bool null = true;
    };
    Parameter& slot(int index);
    void execute();

    PgConnection* connection_;
    const std::string* name_;
    std::vector<Parameter> parameters_;
    PgResultHandle result_;
    int row_ = -1;
};

class PgConnection {
public:
    // Connects to `url` (postgresql://…). `describedAs` names the server in
    // messages without its password.
    PgConnection(const std::string& url, const std::string& describedAs);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // A statement for this SQL text, prepared on the server once per connection.
    PgStatement prepare(const std::string& sql);
    // Runs SQL text without parameters (schema changes, BEGIN/COMMIT); several
    // statements separated by semicolons are allowed.
    void execute(const std::string& sql);

    // false once the connection to the server is lost; the pool drops it.
    bool usable();

    // Throws the StoreError for a failed result (or a failed connection).
    [[noreturn]] void fail(const char* action, const PGresult* result) const;
    PGconn* handle() const { return handle_; }

private:
    PGconn* handle_ = nullptr;
    std::string describedAs_;
    std::unordered_map<std::string, std::string> prepared_; // SQL text → statement name
};

// A pool of connections to one PostgreSQL database.
class PgDatabase {
public:
    // Connects `connections` times to `url` and brings the schema up to date
    // (unless `migrate` is false).
    PgDatabase(const std::string& url, std::size_t connections, bool migrate = true);

    class Lease {
    public:
        Lease(PgDatabase& database, std::unique_ptr<PgConnection> connection);
        ~Lease();
        Lease(Lease&&) = default;
        PgConnection& operator*() { return *connection_; }
        PgConnection* operator->() { return connection_.get(); }

    private:
        PgDatabase* database_;
        std::unique_ptr<PgConnection> connection_;
    };

    // Waits for a free connection; reconnects one that was lost (server restart).
    Lease lease();

    // Runs `work(PgConnection&)` on a leased connection; each statement commits
    // on its own.
    template <typename Work> auto read(Work&& work) {
        Lease leased = lease();
        return work(*leased);
    }

    // Runs `work(PgConnection&)` inside BEGIN … COMMIT (read committed); rolls back
    // when it throws. Stores that read before they write lock the rows they depend
    // on (an UPDATE first, or FOR UPDATE), as several instances write at once.
    template <typename Work> auto transaction(Work&& work) {
        Lease leased = lease();
        PgConnection& connection = *leased;
        connection.execute("BEGIN");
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
            rollbackQuietly(connection);
            throw;
        }
    }

    // The server named without its password, for messages.
    const std::string& description() const { return description_; }

private:
    friend class Lease;
    void giveBack(std::unique_ptr<PgConnection> connection);
    static void rollbackQuietly(PgConnection& connection);

    std::string url_;
    std::string description_;
    std::mutex mutex_;
    std::condition_variable available_;
    // Free places in the pool; an empty pointer is a place whose connection is
    // opened at its next lease.
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

// "user@host:port/database" from a connection URL, without the password.
std::string describePgUrl(const std::string& url);

// true when `url` selects PostgreSQL (postgresql:// or postgres://).
bool isPgUrl(const std::string& url);

} // namespace zandel::service
