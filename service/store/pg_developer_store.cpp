/*
 * Stores developers, their apps and the messages about each app in PostgreSQL. Every public call
 * goes through PgDatabase, which leases a pooled connection for its duration; lookups and
 * one-statement writes commit on their own, while saving an app takes a transaction because it
 * changes three tables. App lookups share one path: the app rows are read first, then each app's
 * actions and frontend are filled in on the same connection. The store keeps a reference to the
 * database, so the database must outlive it.
 */
#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/store_rows.h"

#include <nlohmann/json.hpp>

namespace zandel::service {

namespace {

// Rebuilds the name and type pairs that saveAppRows wrote as JSON. The third parse argument turns
// exceptions off, so malformed text gives a discarded value, which is not an array, and the
// payload comes back empty instead of failing the whole read. Entries that don't fit are skipped
// one by one: [{"name":"city","type":"string"},{"name":"day"}] gives the single pair (city,
// string).
std::vector<std::pair<std::string, std::string>> payloadFromJson(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> payload;
    const auto fields = nlohmann::json::parse(text, nullptr, false);
    if (!fields.is_array()) {
        return payload;
    }
    for (const auto& field : fields) {
        // is_object() has to come first, because value() throws on anything that is not an object.
        // A missing key falls back to a JSON null, which fails is_string(), so the field[...]
        // lookups below find both keys present.
        if (field.is_object() && field.value("name", nlohmann::json()).is_string() &&
            field.value("type", nlohmann::json()).is_string()) {
            payload.emplace_back(field["name"].get<std::string>(),
                                 field["type"].get<std::string>());
        }
    }
    return payload;
}

// Reads the actions and the frontend of apps read from developer_apps.
void completeApps(PgConnection& connection, std::vector<DeveloperApp>& apps) {
    // Two queries run for each app, so a list of 10 apps costs 20 more round trips after the one
    // that read it. The SQL texts are constant, so the server prepares them once per connection.
    for (DeveloperApp& app : apps) {
        PgStatement actions =
            connection.prepare("SELECT action_id, entrypoint, created_at, required_payload FROM "
                               "developer_app_actions WHERE app_id = $1 ORDER BY position");
        actions.bind(1, app.id);
        while (actions.step()) {
            AppAction action;
            action.actionId = actions.columnText(0);
            action.entrypoint = actions.columnText(1);
            action.createdAt = actions.columnInt(2);
            action.payload = payloadFromJson(actions.columnText(3));
            app.actions.push_back(std::move(action));
        }
        PgStatement frontend = connection.prepare(
            "SELECT build_id, authorized, status, folder, denial_reason FROM developer_frontends "
            "WHERE app_id = $1");
        frontend.bind(1, app.id);
        // At most one row is read. When there is none, app.frontend stays unset, which is also how
        // saveAppRows receives an app that has no frontend.
        if (frontend.step()) {
            AppFrontend record;
            record.buildId = frontend.columnText(0);
            record.authorized = frontend.columnText(1);
            record.status = frontend.columnText(2);
            record.folder = frontend.columnText(3);
            record.denialReason = frontend.columnText(4);
            app.frontend = std::move(record);
        }
    }
}

// Ties of created_at fall back to the id in byte order, as SQLite compares text.
std::vector<DeveloperApp> readApps(PgConnection& connection, const std::string& whereSql,
                                   const std::string& value) {
    // whereSql is pasted into the statement, so it must be fixed text from this class; anything
    // that comes from a caller goes in as value, through $1.
    std::vector<DeveloperApp> apps;
    {
        // The inner block ends this statement and frees its result before completeApps runs its
        // own queries on the connection.
        PgStatement query = connection.prepare(std::string(kAppColumns) + whereSql +
                                               " ORDER BY created_at, id COLLATE \"C\"");
        // Without a WHERE clause the SQL has no $1, and binding a value to it would not match the
        // prepared statement.
        if (!whereSql.empty()) {
            query.bind(1, value);
        }
        while (query.step()) {
            apps.push_back(appFromRow(query));
        }
    }
    completeApps(connection, apps);
    return apps;
}

class PgDeveloperStore final : public DeveloperStore {
public:
    explicit PgDeveloperStore(PgDatabase& database) : database_(database) {}

    bool registerDeveloper(const std::string& keyHash, const std::string& accountId,
                           std::int64_t now) override {
        // A key hash that is already stored makes the insert affect 0 rows, so the call returns
        // false and the account recorded first stays. As the check and the write are one
        // statement, two instances registering the same hash can't both get true.
        return database_.read([&](PgConnection& connection) {
            return connection
                       .prepare("INSERT INTO developers (key_hash, account_id, created_at) "
                                "VALUES ($1, $2, $3) ON CONFLICT (key_hash) DO NOTHING")
                       .bindAll(keyHash, accountId, now)
                       .run() == 1;
        });
    }

    bool developerExists(const std::string& keyHash) override {
        return database_.read([&](PgConnection& connection) {
            PgStatement query = connection.prepare("SELECT 1 FROM developers WHERE key_hash = $1");
            query.bind(1, keyHash);
            return query.step();
        });
    }

    std::optional<std::string> accountOf(const std::string& keyHash) override {
        // The return type is spelled out because the two returns, nullopt and a string, would
        // otherwise deduce different types.
        return database_.read([&](PgConnection& connection) -> std::optional<std::string> {
            PgStatement query =
                connection.prepare("SELECT account_id FROM developers WHERE key_hash = $1");
            query.bind(1, keyHash);
            if (!query.step()) {
                return std::nullopt;
            }
            return query.columnText(0);
        });
    }

    std::vector<DeveloperApp> appsOf(const std::string& keyHash) override {
        return database_.read([&](PgConnection& connection) {
            return readApps(connection, " WHERE developer_key_hash = $1", keyHash);
        });
    }

    std::vector<DeveloperApp> allApps() override {
        return database_.read(
            [&](PgConnection& connection) { return readApps(connection, "", ""); });
    }

    std::optional<DeveloperApp> findById(const std::string& appId) override {
        return first(" WHERE id = $1", appId);
    }

    std::optional<DeveloperApp> findByName(const std::string& name) override {
        return first(" WHERE name = $1", name);
    }

    // Returns false when another app already holds the name, found either by the check in
    // saveAppRows or by a constraint at the write. In the first case the transaction still
    // commits, with nothing written; in the second it has been rolled back before the catch below
    // runs.
    bool saveApp(const DeveloperApp& app) override {
        try {
            return database_.transaction(
                [&](PgConnection& connection) { return saveAppRows(connection, app); });
        } catch (const StoreError& error) {
            // Another instance stored an app with this name between the check and the write.
            if (error.isConstraint()) {
                return false;
            }
            throw;
        }
    }

    void addMessage(const std::string& appId, const AppMessage& message) override {
        database_.read([&](PgConnection& connection) {
            // The insert gives no id, so the database assigns it; messages() sorts by that id, not
            // by either of the two time columns.
            connection
                .prepare("INSERT INTO developer_messages (app_id, sender, message, "
                         "timestamp, created_at) VALUES ($1, $2, $3, $4, $5)")
                .bindAll(appId, message.from, message.message, message.timestamp, message.createdAt)
                .run();
        });
    }

    std::vector<AppMessage> messages(const std::string& appId) override {
        return database_.read([&](PgConnection& connection) {
            std::vector<AppMessage> list;
            PgStatement query = connection.prepare(
                "SELECT sender, message, timestamp, created_at FROM developer_messages WHERE "
                "app_id = $1 ORDER BY id");
            query.bind(1, appId);
            while (query.step()) {
                // The braces fill AppMessage by position, so the SELECT list must keep the order
                // of its fields.
                list.push_back({query.columnText(0), query.columnText(1), query.columnText(2),
                                query.columnInt(3)});
            }
            return list;
        });
    }

private:
    // Must run inside a transaction: the old actions and frontend are deleted before the new ones
    // are inserted, and a failure in between would otherwise leave the app without them.
    static bool saveAppRows(PgConnection& connection, const DeveloperApp& app) {
        {
            // The id condition lets an app keep its own name. With app a1 stored as Maps, saving
            // a1 again finds no clash, while saving a2 as Maps returns false before anything is
            // written.
            PgStatement clash =
                connection.prepare("SELECT 1 FROM developer_apps WHERE name = $1 AND id <> $2");
            clash.bindAll(app.name, app.id);
            if (clash.step()) {
                return false;
            }
        }
        // The update branch leaves out developer_key_hash and created_at, so saving an existing
        // app keeps its first owner and creation time whatever the passed app says. The source
        // code is sent from app's own memory without a copy, which holds because the statement is
        // bound and run in one expression.
        connection
            .prepare("INSERT INTO developer_apps (id, name, developer_key_hash, author, "
                     "description, category, authorized, app_status, source_code, "
                     "denial_reason, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                     "$9, $10, $11) ON CONFLICT (id) DO UPDATE SET name = excluded.name, "
                     "author = excluded.author, description = excluded.description, "
                     "category = excluded.category, authorized = excluded.authorized, "
                     "app_status = excluded.app_status, source_code = "
                     "excluded.source_code, denial_reason = excluded.denial_reason")
            .bindAll(app.id, app.name, app.developerKeyHash, app.author, app.description,
                     app.category, app.authorized, app.appStatus, BorrowedText{app.sourceCode},
                     app.denialReason, app.createdAt)
            .run();
        // The app row is locked from here to commit, so two saves of the same app
        // replace its actions and frontend one after the other.
        connection.prepare("DELETE FROM developer_app_actions WHERE app_id = $1")
            .bind(1, app.id)
            .run();
        // The index becomes the position that completeApps sorts by. Since the old rows are gone,
        // going from three actions to two leaves positions 0 and 1 and no stale row at 2.
        for (std::size_t position = 0; position < app.actions.size(); ++position) {
            const AppAction& action = app.actions[position];
            // Starting from an explicit array makes an empty payload dump as [] rather than null.
            nlohmann::json payload = nlohmann::json::array();
            for (const auto& [name, type] : action.payload) {
                // The two inner pairs become one JSON object, the shape payloadFromJson looks for.
                payload.push_back({{"name", name}, {"type", type}});
            }
            // The cast picks the 64-bit overload of bind; a size_t would be ambiguous between the
            // numeric ones. dump() throws on text that is not valid UTF-8, which rolls the
            // transaction back and passes through saveApp, as that catches StoreError only.
            connection
                .prepare("INSERT INTO developer_app_actions (app_id, position, action_id, "
                         "entrypoint, created_at, required_payload) VALUES ($1, $2, $3, "
                         "$4, $5, $6)")
                .bindAll(app.id, static_cast<std::int64_t>(position), action.actionId,
                         action.entrypoint, action.createdAt, payload.dump())
                .run();
        }
        // Deleted even when the app has no frontend now, so that saving it without one removes the
        // stored one.
        connection.prepare("DELETE FROM developer_frontends WHERE app_id = $1")
            .bind(1, app.id)
            .run();
        if (app.frontend) {
            const AppFrontend& frontend = *app.frontend;
            connection
                .prepare("INSERT INTO developer_frontends (app_id, build_id, authorized, "
                         "status, folder, denial_reason) VALUES ($1, $2, $3, $4, $5, $6)")
                .bindAll(app.id, frontend.buildId, frontend.authorized, frontend.status,
                         frontend.folder, frontend.denialReason)
                .run();
        }
        return true;
    }

    // Loads the matches completely, actions and frontend included, and keeps the oldest one.
    std::optional<DeveloperApp> first(const std::string& whereSql, const std::string& value) {
        auto apps = database_.read(
            [&](PgConnection& connection) { return readApps(connection, whereSql, value); });
        if (apps.empty()) {
            return std::nullopt;
        }
        // front() is a reference into the local vector, so without the move the whole app would be
        // copied.
        return std::move(apps.front());
    }

    PgDatabase& database_;
};

} // namespace

std::unique_ptr<DeveloperStore> makePgDeveloperStore(PgDatabase& database) {
    return std::make_unique<PgDeveloperStore>(database);
}

} // namespace zandel::service
