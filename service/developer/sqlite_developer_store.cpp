/*
 * Keeps developers, their apps and the messages about each app in SQLite. An app is spread over
 * three tables: its own row, an ordered list of actions and at most one frontend. saveApp writes
 * all three in one transaction, and readApps puts them together again for every lookup that
 * returns apps. Messages stay outside that record and are added and listed on their own. A
 * developer has to be registered before an app can refer to its key hash, because the tables are
 * linked by foreign keys.
 */
#include "developer/developer_store.h"

#include "store/database.h"
#include "store/store_rows.h"

#include <nlohmann/json.hpp>

namespace zandel::service {

// The foreign keys form a chain: deleting an account removes its developers, then their apps, then
// the actions, frontend and messages of those apps. SQLite follows these cascades only on
// connections where foreign key enforcement is switched on. The primary key on (app_id, position)
// lets an app hold each position once.
const char* const kDeveloperTablesSql = R"sql(
-- A developer is known by the SHA-256 (hex) of the key; the key is never stored.
CREATE TABLE developers (
    key_hash    TEXT PRIMARY KEY,
    account_id  TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_at  INTEGER NOT NULL
);
CREATE INDEX developers_account ON developers(account_id);

CREATE TABLE developer_apps (
    id                 TEXT PRIMARY KEY,
    developer_key_hash TEXT NOT NULL REFERENCES developers(key_hash) ON DELETE CASCADE,
    name               TEXT NOT NULL UNIQUE,
    author             TEXT NOT NULL,
    description        TEXT NOT NULL,
    category           TEXT NOT NULL,
    authorized         TEXT NOT NULL,      -- PENDING, AUTHORIZED or DENIED
    app_status         TEXT NOT NULL,      -- LIVE or NOT_LIVE
    source_code        TEXT NOT NULL,
    denial_reason      TEXT NOT NULL DEFAULT '',
    created_at         INTEGER NOT NULL
);
CREATE INDEX developer_apps_developer ON developer_apps(developer_key_hash);

CREATE TABLE developer_app_actions (
    app_id           TEXT NOT NULL REFERENCES developer_apps(id) ON DELETE CASCADE,
    position         INTEGER NOT NULL,
    action_id        TEXT NOT NULL,
    entrypoint       TEXT NOT NULL,
    created_at       INTEGER NOT NULL,
    required_payload TEXT NOT NULL,        -- JSON list of {"name", "type"}
    PRIMARY KEY (app_id, position)
);

CREATE TABLE developer_frontends (
    app_id         TEXT PRIMARY KEY REFERENCES developer_apps(id) ON DELETE CASCADE,
    build_id       TEXT NOT NULL,
    authorized     TEXT NOT NULL,
    status         TEXT NOT NULL,          -- LIVE, NOT_LIVE or DELETED
    folder         TEXT NOT NULL,          -- relative to the data folder
    denial_reason  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE developer_messages (
    id          INTEGER PRIMARY KEY,
    app_id      TEXT NOT NULL REFERENCES developer_apps(id) ON DELETE CASCADE,
    sender      TEXT NOT NULL,             -- dev or reviewer
    message     TEXT NOT NULL,
    timestamp   TEXT NOT NULL,             -- as the sender wrote it
    created_at  INTEGER NOT NULL
);
CREATE INDEX developer_messages_app ON developer_messages(app_id, id);
)sql";

namespace {

// Reads the actions and the frontend of apps read from developer_apps.
void completeApps(Connection& connection, std::vector<DeveloperApp>& apps) {
    // Runs two queries for each app, so the cost of a listing grows with the number of apps.
    // Actions are appended to what the app already holds, so an app must come here with an empty
    // list and pass through once.
    for (DeveloperApp& app : apps) {
        Statement actions =
            connection.prepare("SELECT action_id, entrypoint, created_at, required_payload FROM "
                               "developer_app_actions WHERE app_id = ?1 ORDER BY position");
        actions.bind(1, app.id);
        while (actions.step()) {
            AppAction action;
            action.actionId = actions.columnText(0);
            action.entrypoint = actions.columnText(1);
            action.createdAt = actions.columnInt(2);
            // With exceptions switched off, text that is not JSON gives a discarded value. That is
            // not an array, so the action is still listed, with an empty payload, and one bad row
            // does not stop the whole read.
            const auto payload = nlohmann::json::parse(actions.columnText(3), nullptr, false);
            if (payload.is_array()) {
                for (const auto& field : payload) {
                    // The object test comes first because value() throws on anything else. A
                    // missing member falls back to null, which is not a string, so the entry is
                    // skipped: from [{"name":"city","type":"text"},{"name":"zip"}] only the pair
                    // city and text is kept.
                    if (field.is_object() && field.value("name", nlohmann::json()).is_string() &&
                        field.value("type", nlohmann::json()).is_string()) {
                        action.payload.emplace_back(field["name"].get<std::string>(),
                                                    field["type"].get<std::string>());
                    }
                }
            }
            app.actions.push_back(std::move(action));
        }
        Statement frontend = connection.prepare(
            "SELECT build_id, authorized, status, folder, denial_reason FROM developer_frontends "
            "WHERE app_id = ?1");
        frontend.bind(1, app.id);
        // app_id is the primary key of this table, so there is one row or none and a single step
        // is enough. Without a row, nothing is assigned to the frontend.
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

// Shared by every lookup of apps. whereSql is pasted into the statement as it stands, so it must
// be fixed text from this class; anything that comes from a caller belongs in value, which is
// bound as ?1. Rows come oldest first, and the id settles the order of apps created at the same
// time, so a listing keeps a stable order.
std::vector<DeveloperApp> readApps(Connection& connection, const std::string& whereSql,
                                   const std::string& value) {
    std::vector<DeveloperApp> apps;
    {
        Statement query =
            connection.prepare(std::string(kAppColumns) + whereSql + " ORDER BY created_at, id");
        // allApps passes no condition, so its statement has no ?1 to bind.
        if (!value.empty()) {
            query.bind(1, value);
        }
        while (query.step()) {
            apps.push_back(appFromRow(query));
        }
    }
    // Called after the block above has ended the app query, so that statement is no longer open
    // while the ones for actions and frontends run.
    completeApps(connection, apps);
    return apps;
}

// Holds no state besides the database reference; each public method does its work inside one read
// or transaction call, directly or through first.
class SqliteDeveloperStore final : public DeveloperStore {
public:
    explicit SqliteDeveloperStore(Database& database) : database_(database) {}

    bool registerDeveloper(const std::string& keyHash, const std::string& accountId,
                           std::int64_t now) override {
        return database_.transaction([&](Connection& connection) {
            Statement insert = connection.prepare(
                "INSERT INTO developers (key_hash, account_id, created_at) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key_hash) DO NOTHING");
            insert.bindAll(keyHash, accountId, now).run();
            // A key hash that is already there makes the insert do nothing and changes() gives 0,
            // so the caller gets false and the first account keeps the key. A new one changes 1
            // row and gives true.
            return connection.changes() == 1;
        });
    }

    bool developerExists(const std::string& keyHash) override {
        return database_.read([&](Connection& connection) {
            Statement query = connection.prepare("SELECT 1 FROM developers WHERE key_hash = ?1");
            query.bind(1, keyHash);
            return query.step();
        });
    }

    std::optional<std::string> accountOf(const std::string& keyHash) override {
        return database_.read([&](Connection& connection) -> std::optional<std::string> {
            Statement query =
                connection.prepare("SELECT account_id FROM developers WHERE key_hash = ?1");
            query.bind(1, keyHash);
            if (!query.step()) {
                return std::nullopt;
            }
            return query.columnText(0);
        });
    }

    std::vector<DeveloperApp> appsOf(const std::string& keyHash) override {
        return database_.read([&](Connection& connection) {
            // An unknown key hash and a developer without apps both give an empty list;
            // developerExists tells them apart.
            return readApps(connection, " WHERE developer_key_hash = ?1", keyHash);
        });
    }

    std::vector<DeveloperApp> allApps() override {
        return database_.read([&](Connection& connection) { return readApps(connection, "", ""); });
    }

    std::optional<DeveloperApp> findById(const std::string& appId) override {
        return first(" WHERE id = ?1", appId);
    }

    std::optional<DeveloperApp> findByName(const std::string& name) override {
        return first(" WHERE name = ?1", name);
    }

    bool saveApp(const DeveloperApp& app) override {
        return database_.transaction([&](Connection& connection) {
            {
                // Looks for another app with this name; leaving out the app's own id lets it be
                // saved again under the name it has. The upsert below handles a conflict on id
                // only, so a taken name would otherwise fail on the UNIQUE constraint. The check
                // runs before any write, so returning false leaves the stored app as it was.
                Statement clash =
                    connection.prepare("SELECT 1 FROM developer_apps WHERE name = ?1 AND id <> ?2");
                clash.bindAll(app.name, app.id);
                if (clash.step()) {
                    return false;
                }
            }
            // On a known id the row is updated in place, not deleted and inserted again, so the
            // messages that refer to it are not cascaded away. developer_key_hash and created_at
            // are missing from the update list: a later save changes neither the owner nor the
            // creation time, whatever the passed app says.
            connection
                .prepare("INSERT INTO developer_apps (id, name, developer_key_hash, author, "
                         "description, category, authorized, app_status, source_code, "
                         "denial_reason, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                         "?9, ?10, ?11) ON CONFLICT (id) DO UPDATE SET name = excluded.name, "
                         "author = excluded.author, description = excluded.description, "
                         "category = excluded.category, authorized = excluded.authorized, "
                         "app_status = excluded.app_status, source_code = "
                         "excluded.source_code, denial_reason = excluded.denial_reason")
                .bindAll(app.id, app.name, app.developerKeyHash, app.author, app.description,
                         app.category, app.authorized, app.appStatus, app.sourceCode,
                         app.denialReason, app.createdAt)
                .run();
            // The stored actions are replaced as a whole. Deleting first frees the positions,
            // which would otherwise clash with the primary key, and drops leftovers: after saving
            // three actions at 0, 1 and 2, a save with two leaves just 0 and 1.
            connection.prepare("DELETE FROM developer_app_actions WHERE app_id = ?1")
                .bind(1, app.id)
                .run();
            for (std::size_t position = 0; position < app.actions.size(); ++position) {
                const AppAction& action = app.actions[position];
                // Starts as an array, so an action without fields is stored as [] and not as null.
                // The member names must match those completeApps reads back.
                nlohmann::json payload = nlohmann::json::array();
                for (const auto& [name, type] : action.payload) {
                    payload.push_back({{"name", name}, {"type", type}});
                }
                connection
                    .prepare("INSERT INTO developer_app_actions (app_id, position, action_id, "
                             "entrypoint, created_at, required_payload) VALUES (?1, ?2, ?3, "
                             "?4, ?5, ?6)")
                    .bindAll(app.id, static_cast<std::int64_t>(position), action.actionId,
                             action.entrypoint, action.createdAt, payload.dump())
                    .run();
            }
            // Deleted even when the app carries no frontend, so saving an app without one removes
            // the stored record. A caller that changes one field must therefore pass the complete
            // app, best read from here first.
            connection.prepare("DELETE FROM developer_frontends WHERE app_id = ?1")
                .bind(1, app.id)
                .run();
            if (app.frontend) {
                const AppFrontend& frontend = *app.frontend;
                connection
                    .prepare("INSERT INTO developer_frontends (app_id, build_id, authorized, "
                             "status, folder, denial_reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
                    .bindAll(app.id, frontend.buildId, frontend.authorized, frontend.status,
                             frontend.folder, frontend.denialReason)
                    .run();
            }
            return true;
        });
    }

    void addMessage(const std::string& appId, const AppMessage& message) override {
        database_.transaction([&](Connection& connection) {
            // The id is left out, so SQLite assigns it, normally one above the highest in the
            // table; messages() relies on that for its order.
            connection
                .prepare("INSERT INTO developer_messages (app_id, sender, message, "
                         "timestamp, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
                .bindAll(appId, message.from, message.message, message.timestamp, message.createdAt)
                .run();
        });
    }

    std::vector<AppMessage> messages(const std::string& appId) override {
        return database_.read([&](Connection& connection) {
            std::vector<AppMessage> list;
            // Sorted by id, which is the order of arrival, because timestamp is text from the
            // sender and need not sort by time.
            Statement query = connection.prepare(
                "SELECT sender, message, timestamp, created_at FROM developer_messages WHERE "
                "app_id = ?1 ORDER BY id");
            query.bind(1, appId);
            while (query.step()) {
                list.push_back({query.columnText(0), query.columnText(1), query.columnText(2),
                                query.columnInt(3)});
            }
            return list;
        });
    }

private:
    // Used with id and name, both unique, so the list holds one app at most. It goes through
    // readApps, so a single app arrives with its actions and frontend like those of a listing.
    std::optional<DeveloperApp> first(const std::string& whereSql, const std::string& value) {
        auto apps = database_.read(
            [&](Connection& connection) { return readApps(connection, whereSql, value); });
        if (apps.empty()) {
            return std::nullopt;
        }
        return std::move(apps.front());
    }

    Database& database_;
};

} // namespace

std::unique_ptr<DeveloperStore> makeSqliteDeveloperStore(Database& database) {
    return std::make_unique<SqliteDeveloperStore>(database);
}

} // namespace zandel::service
