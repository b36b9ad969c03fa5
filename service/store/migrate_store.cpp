#include "store/migrate_store.h"

#include "store/database.h"
#include "store/pg_database.h"
#include "store/pg_migrations.h"

#include <sqlite3.h>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <set>
#include <stdexcept>

namespace zandel::service {

const std::vector<CopiedTableSpec>& copiedTables() {
    static const std::vector<CopiedTableSpec> tables = {
        {"accounts", {"id"}},
        {"signup_codes", {"account_id"}},
        {"email_codes", {}},
        {"documents", {"id"}},
        {"document_shares", {"id"}},
        {"chat_threads", {"id"}},
        {"chat_messages", {"id"}},
        {"credit_usage", {"id"}},
        {"developers", {"key_hash"}},
        {"developer_apps", {"id"}},
        {"developer_app_actions", {"app_id", "position"}},
        {"developer_frontends", {"app_id"}},
        {"developer_messages", {"id"}},
        {"developer_frontend_files", {"app_id", "build", "path"}},
    };
    return tables;
}

namespace {

struct SqliteStatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementDeleter>;

SqliteStatement prepareSqlite(Connection& connection, const std::string& sql) {
    sqlite3_stmt* handle = nullptr;
    const int code = sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &handle, nullptr);
    if (code != SQLITE_OK) {
        connection.fail("prepare", code);
    }
    return SqliteStatement(handle);
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// The tables of the source, without SQLite's own.
std::set<std::string> sourceTables(Connection& source) {
    std::set<std::string> names;
    auto query = prepareSqlite(source, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite_%'");
    while (sqlite3_step(query.get()) == SQLITE_ROW) {
        names.insert(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
    }
    return names;
}

long long countRows(Connection& source, const std::string& table) {
    auto query = prepareSqlite(source, "SELECT count(*) FROM " + quoted(table));
    sqlite3_step(query.get());
    return sqlite3_column_int64(query.get(), 0);
}

long long countRows(PgConnection& target, const std::string& table) {
    PgStatement query = target.prepare("SELECT count(*) FROM " + quoted(table));
    query.step();
    return query.columnInt(0);
}

// INSERT … that adds a row unless its keys (or, without keys, the whole row) are
// there already; returns 1 when it inserted.
std::string insertSql(const CopiedTableSpec& table, const std::vector<std::string>& columns) {
    // "a, b, c" of the names, and "$1, $2, $3".
    std::string names;
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += ", ";
            values += ", ";
        }
        names += quoted(columns[i]);
        values += '$';
        values += std::to_string(i + 1);
    }
    std::string sql = "INSERT INTO " + quoted(table.name) + " (" + names + ") ";
    if (!table.keys.empty()) {
        std::string keys;
        for (const std::string& key : table.keys) {
            if (!keys.empty()) {
                keys += ", ";
            }
            keys += quoted(key);
        }
        return sql + "VALUES (" + values + ") ON CONFLICT (" + keys + ") DO NOTHING";
    }
    // No key: the row is there when every column matches. The comparison gives each
    // parameter the type of its column.
    std::string same;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            same += " AND ";
        }
        same += quoted(columns[i]);
        same += " IS NOT DISTINCT FROM $";
        same += std::to_string(i + 1);
    }
    return sql + "SELECT " + values + " WHERE NOT EXISTS (SELECT 1 FROM " + quoted(table.name) +
           " WHERE " + same + ")";
}

void bindColumn(PgStatement& insert, int index, sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        insert.bind(index, static_cast<std::int64_t>(sqlite3_column_int64(row, column)));
        break;
    case SQLITE_FLOAT:
        insert.bind(index, sqlite3_column_double(row, column));
        break;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        insert.bind(index, Blob{std::string_view(bytes, static_cast<std::size_t>(
                                                            sqlite3_column_bytes(row, column)))});
        break;
    }
    case SQLITE_NULL:
        insert.bind(index, nullptr);
        break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        insert.bind(index, std::string_view(
                               text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))));
    }
    }
}

long long copyTable(Connection& source, PgConnection& target, const CopiedTableSpec& table) {
    auto rows = prepareSqlite(source, "SELECT * FROM " + quoted(table.name));
    std::vector<std::string> columns;
    for (int i = 0; i < sqlite3_column_count(rows.get()); ++i) {
        columns.emplace_back(sqlite3_column_name(rows.get(), i));
    }
    const std::string sql = insertSql(table, columns);
    long long copied = 0;
    int code = 0;
    while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
        PgStatement insert = target.prepare(sql);
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            bindColumn(insert, i + 1, rows.get(), i);
        }
        copied += insert.run();
    }
    if (code != SQLITE_DONE) {
        source.fail("read", code);
    }
    // Ids given by the database continue after the copied ones.
    if (table.keys == std::vector<std::string>{"id"}) {
        PgStatement sequence = target.prepare("SELECT pg_get_serial_sequence($1, 'id')");
        sequence.bind(1, table.name);
        if (sequence.step() && !sequence.columnIsNull(0)) {
            target.execute("SELECT setval(pg_get_serial_sequence('" + table.name +
                           "', 'id'), GREATEST((SELECT max(id) FROM " + quoted(table.name) +
                           "), 1))");
        }
    }
    return copied;
}

} // namespace

std::vector<CopiedTableResult> migrateStore(const std::filesystem::path& sqliteFile,
                                            const std::string& postgresUrl) {
    if (!std::filesystem::is_regular_file(sqliteFile)) {
        throw std::runtime_error("no SQLite database at " + sqliteFile.string());
    }
    // Opening it brings an older file's schema up to date, as the service would.
    Database sourceDatabase(sqliteFile, 1);
    auto sourceLease = sourceDatabase.lease();
    Connection& source = *sourceLease;

    std::set<std::string> unknown = sourceTables(source);
    for (const auto& table : copiedTables()) {
        unknown.erase(table.name);
    }
    if (!unknown.empty()) {
        throw std::runtime_error("the source holds a table this program does not copy: " +
                                 *unknown.begin());
    }

    PgConnection target(postgresUrl, describePgUrl(postgresUrl));
    applyPgMigrations(target);
    std::vector<CopiedTableResult> results;
    // Reads see one snapshot of the source; the target gets everything or nothing.
    source.execute("BEGIN");
    target.execute("BEGIN");
    try {
        for (const auto& table : copiedTables()) {
            CopiedTableResult result;
            result.name = table.name;
            result.copied = copyTable(source, target, table);
            result.sourceRows = countRows(source, table.name);
            result.targetRows = countRows(target, table.name);
            if (result.sourceRows != result.targetRows) {
                throw std::runtime_error(
                    table.name + ": " + std::to_string(result.sourceRows) + " rows in SQLite but " +
                    std::to_string(result.targetRows) + " in PostgreSQL; nothing was copied");
            }
            results.push_back(result);
        }
        target.execute("COMMIT");
    } catch (...) {
        sqlite3_exec(source.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        PQexec(target.handle(), "ROLLBACK");
        throw;
    }
    source.execute("COMMIT");
    return results;
}

int migrateStoreMain(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    std::string from;
    std::string to;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--from") {
            from = arguments[i + 1];
        } else if (arguments[i] == "--to") {
            to = arguments[i + 1];
        }
    }
    if (from.empty() || !isPgUrl(to) || arguments.size() != 4) {
        err << "Usage: zandel-service migrate-store --from <sqlite file> --to "
               "<postgresql://user:password@host:port/database>\n";
        return 2;
    }
    try {
        out << "migrate-store: " << from << " -> " << describePgUrl(to) << "\n";
        const auto results = migrateStore(from, to);
        long long copied = 0;
        for (const auto& table : results) {
            out << "  " << std::left << std::setw(24) << table.name << std::right << std::setw(8)
                << table.copied << " copied, rows " << table.sourceRows << " = " << table.targetRows
                << "\n";
            copied += table.copied;
        }
        if (copied == 0) {
            out << "migrate-store: nothing new to copy; every row is in the target already\n";
        } else {
            out << "migrate-store: " << copied << " rows copied; counts match on both sides\n";
        }
        return 0;
    } catch (const std::exception& error) {
        err << "migrate-store failed: " << error.what() << "\n";
        return 1;
    }
}

} // namespace zandel::service
