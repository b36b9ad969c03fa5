#pragma once
// The SQLite implementations of the store interfaces. A PostgreSQL store would
// add a second set of factories; the handlers only see the interfaces.
#include "store/account_store.h"
#include "store/chat_store.h"
#include "store/credit_store.h"
#include "store/document_store.h"

#include <memory>

namespace zandel::service {

class Database;

std::unique_ptr<AccountStore> makeSqliteAccountStore(Database& database);
std::unique_ptr<DocumentStore> makeSqliteDocumentStore(Database& database);
std::unique_ptr<ChatStore> makeSqliteChatStore(Database& database);
std::unique_ptr<CreditStore> makeSqliteCreditStore(Database& database);

} // namespace zandel::service
