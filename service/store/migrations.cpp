#include "store/migrations.h"

#include "developer/developer_store.h"
#include "store/database.h"

namespace zandel::service {

// Times are milliseconds since the epoch (INTEGER). Every table that belongs to an
// account references accounts(id) with ON DELETE CASCADE, so deleting the account
// row removes everything the account owns.
const std::vector<Migration>& schemaMigrations() {
    static const std::vector<Migration> migrations = {
        {1, R"sql(
CREATE TABLE accounts (
    id             TEXT PRIMARY KEY,
    username       TEXT NOT NULL,
    email          TEXT NOT NULL,          -- lower case
    password_hash  TEXT,                   -- Argon2id; NULL for Google-only accounts
    google_subject TEXT UNIQUE,
    verified       INTEGER NOT NULL DEFAULT 0,
    picture_png    BLOB,
    created_at     INTEGER NOT NULL
);
CREATE UNIQUE INDEX accounts_verified_email ON accounts(email) WHERE verified = 1;

CREATE TABLE signup_codes (
    account_id  TEXT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    code        TEXT NOT NULL,
    expires_at  INTEGER NOT NULL,
    tries_left  INTEGER NOT NULL
);

-- Codes sent to a new email address before it replaces an account's address.
CREATE TABLE email_codes (
    email       TEXT PRIMARY KEY,          -- lower case
    code        TEXT NOT NULL,
    expires_at  INTEGER NOT NULL
);

CREATE TABLE documents (
    id          INTEGER PRIMARY KEY,
    account_id  TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    content     TEXT NOT NULL,
    source      TEXT NOT NULL DEFAULT '',
    created_at  INTEGER NOT NULL,
    updated_at  INTEGER NOT NULL,
    UNIQUE (account_id, name)
);

-- A share is a snapshot of a document's name and content when it was shared.
CREATE TABLE document_shares (
    id            TEXT PRIMARY KEY,
    account_id    TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    title         TEXT NOT NULL,
    content       TEXT NOT NULL,
    creation_date TEXT NOT NULL,
    created_at    INTEGER NOT NULL
);
CREATE INDEX document_shares_account ON document_shares(account_id);

CREATE TABLE chat_threads (
    id             TEXT PRIMARY KEY,
    account_id     TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    title          TEXT NOT NULL,
    created_at     INTEGER NOT NULL,
    last_sent_at   INTEGER NOT NULL
);
CREATE INDEX chat_threads_account ON chat_threads(account_id, last_sent_at);

CREATE TABLE chat_messages (
    id            TEXT PRIMARY KEY,
    thread_id     TEXT NOT NULL REFERENCES chat_threads(id) ON DELETE CASCADE,
    account_id    TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    position      INTEGER NOT NULL,        -- order inside the thread
    content_type  TEXT NOT NULL DEFAULT 'String',
    content       TEXT NOT NULL,
    user_sent     INTEGER NOT NULL,
    created_at    INTEGER NOT NULL,
    UNIQUE (thread_id, position)
);
CREATE INDEX chat_messages_account ON chat_messages(account_id);

-- One row per AI request: what it cost in credits and which feature used it.
CREATE TABLE credit_usage (
    id          INTEGER PRIMARY KEY,
    account_id  TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    used_at     INTEGER NOT NULL,
    credits     REAL NOT NULL,
    feature     TEXT NOT NULL
);
CREATE INDEX credit_usage_account_time ON credit_usage(account_id, used_at);
)sql"},
        // Developers, their apps, frontends, review states and reviewer messages.
        {2, kDeveloperTablesSql},
        // Proven addresses, email-change codes bound to the asking account with a
        // count of tries, and an index for purging stale unconfirmed sign-ups.
        // Addresses stored before are not known to be proven unless Google vouched.
        {3, R"sql(
ALTER TABLE accounts ADD COLUMN email_proven INTEGER NOT NULL DEFAULT 0;
UPDATE accounts SET email_proven = 1 WHERE verified = 1 AND google_subject IS NOT NULL;
CREATE INDEX accounts_unverified_created ON accounts(created_at) WHERE verified = 0;

DROP TABLE email_codes;
CREATE TABLE email_codes (
    email       TEXT NOT NULL,             -- lower case
    account_id  TEXT REFERENCES accounts(id) ON DELETE CASCADE, -- NULL: asked without one
    code        TEXT NOT NULL,
    expires_at  INTEGER NOT NULL,
    tries_left  INTEGER NOT NULL
);
CREATE INDEX email_codes_email ON email_codes(email);
)sql"},
        // Frontend files in the database, so that several instances serve the same
        // pages. `build` is the frontend's folder key (developer_frontends.folder).
        {4, R"sql(
CREATE TABLE developer_frontend_files (
    app_id   TEXT NOT NULL REFERENCES developer_apps(id) ON DELETE CASCADE,
    build    TEXT NOT NULL,
    path     TEXT NOT NULL,                -- "/"-separated, inside the build
    content  BLOB NOT NULL,
    PRIMARY KEY (app_id, build, path)
);
)sql"},
    };
    return migrations;
}

int latestSchemaVersion() {
    return schemaMigrations().back().version;
}

void applyMigrations(Connection& connection) {
    connection.execute("BEGIN IMMEDIATE");
    try {
        int current = 0;
        {
            Statement versionQuery = connection.prepare("PRAGMA user_version");
            versionQuery.step();
            current = static_cast<int>(versionQuery.columnInt(0));
        }
        if (current > latestSchemaVersion()) {
            throw StoreError("the database was written by a newer zandel-service (schema " +
                                 std::to_string(current) + ")",
                             SQLITE_ERROR);
        }
        for (const Migration& migration : schemaMigrations()) {
            if (migration.version <= current) {
                continue;
            }
            connection.execute(migration.sql);
            // PRAGMA takes no bound parameters; the version is our own number.
            connection.execute("PRAGMA user_version = " + std::to_string(migration.version));
        }
        connection.execute("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace zandel::service
