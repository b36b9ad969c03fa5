#pragma once
// Rows read back into the store's records, the same for SQLite and PostgreSQL: both
// statement types read columns by index with columnText, columnInt and columnIsNull,
// and the stores select the same columns in the same order on both engines.
#include "developer/developer_store.h"
#include "store/account_store.h"
#include "store/chat_store.h"
#include "store/document_store.h"

#include <optional>
#include <string>

namespace zandel::service {

inline constexpr const char* kAccountColumns =
    "id, username, email, COALESCE(password_hash, ''), google_subject, verified, created_at, "
    "email_proven";

inline constexpr const char* kAppColumns =
    "SELECT id, name, developer_key_hash, author, description, category, authorized, "
    "app_status, source_code, denial_reason, created_at FROM developer_apps";

// A row of kAccountColumns.
template <typename Row> Account accountFromRow(const Row& row) {
    Account account;
    account.id = row.columnText(0);
    account.username = row.columnText(1);
    account.email = row.columnText(2);
    account.passwordHash = row.columnText(3);
    if (!row.columnIsNull(4)) {
        account.googleSubject = row.columnText(4);
    }
    account.verified = row.columnInt(5) != 0;
    account.createdAt = row.columnInt(6);
    account.emailProven = row.columnInt(7) != 0;
    return account;
}

// An empty hash (a Google-only account) is stored as NULL.
inline std::optional<std::string> optionalHash(const std::string& hash) {
    return hash.empty() ? std::nullopt : std::optional<std::string>(hash);
}

// A message's id, content type, content, user-sent flag and time, from column `first` on.
template <typename Row> ChatMessage messageFromRow(const Row& row, int first) {
    ChatMessage message;
    message.id = row.columnText(first);
    message.contentType = row.columnText(first + 1);
    message.content = row.columnText(first + 2);
    message.userSent = row.columnInt(first + 3) != 0;
    message.createdAt = row.columnInt(first + 4);
    return message;
}

// A document's id, name, content, source, creation and change times.
template <typename Row> Document documentFromRow(const Row& row) {
    Document document;
    document.id = row.columnInt(0);
    document.name = row.columnText(1);
    document.content = row.columnText(2);
    document.source = row.columnText(3);
    document.createdAt = row.columnInt(4);
    document.updatedAt = row.columnInt(5);
    return document;
}

// A row of kAppColumns (the app without its actions and frontend).
template <typename Row> DeveloperApp appFromRow(const Row& row) {
    DeveloperApp app;
    app.id = row.columnText(0);
    app.name = row.columnText(1);
    app.developerKeyHash = row.columnText(2);
    app.author = row.columnText(3);
    app.description = row.columnText(4);
    app.category = row.columnText(5);
    app.authorized = row.columnText(6);
    app.appStatus = row.columnText(7);
    app.sourceCode = row.columnText(8);
    app.denialReason = row.columnText(9);
    app.createdAt = row.columnInt(10);
    return app;
}

} // namespace zandel::service
