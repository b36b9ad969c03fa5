#pragma once
// The PostgreSQL implementations of the store interfaces, twins of the SQLite
// ones: the same answers, order, errors and transactions.
#include "developer/developer_store.h"
#include "store/account_store.h"
#include "store/chat_store.h"
#include "store/credit_store.h"
#include "store/document_store.h"

#include <memory>

namespace zandel::service {

class PgDatabase;

std::unique_ptr<AccountStore> makePgAccountStore(PgDatabase& database);
std::unique_ptr<DocumentStore> makePgDocumentStore(PgDatabase& database);
std::unique_ptr<ChatStore> makePgChatStore(PgDatabase& database);
std::unique_ptr<CreditStore> makePgCreditStore(PgDatabase& database);
std::unique_ptr<DeveloperStore> makePgDeveloperStore(PgDatabase& database);

} // namespace zandel::service
