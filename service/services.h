#pragma once
// Everything a handler may use, built once at start and shared by all requests.
// Each member is safe to use from several worker threads at once.
#include "ai/model_relay.h"
#include "core/attempt_counter.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/credit_recorder.h"
#include "core/hash_pool.h"
#include "developer/developer_store.h"
#include "developer/frontend_file_store.h"
#include "mail/mailer.h"
#include "store/account_store.h"
#include "store/chat_store.h"
#include "store/credit_store.h"
#include "store/database.h"
#include "store/document_store.h"
#include "store/pg_database.h"

#include <atomic>
#include <memory>

namespace zandel::service {

struct Services {
    Config config;
    std::unique_ptr<Clock> clock;
    // The stores' database: the SQLite file, or PostgreSQL when config.databaseUrl
    // names a server (then `database` stays empty). For store implementations only.
    std::unique_ptr<Database> database;
    std::unique_ptr<PgDatabase> pgDatabase;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<DocumentStore> documents;
    std::unique_ptr<ChatStore> chats;
    std::unique_ptr<CreditStore> creditStore;
    std::unique_ptr<CreditRecorder> credits;    // AI handlers: credits->record(account, feature, n)
    std::unique_ptr<DeveloperStore> developers; // developer platform
    std::unique_ptr<FrontendFileStore> frontendFiles; // the files of developers' frontends
    std::unique_ptr<Mailer> mailer;
    // Attempt limits: in memory for SQLite (one instance), in the database for
    // PostgreSQL, where every instance counts the same attempts.
    // Failed logins per address and client (growing waits), and failed password
    // checks per account.
    std::unique_ptr<AttemptCounter> loginAttempts;
    // Wrong codes per address, across every sign-up and email-change code.
    std::unique_ptr<AttemptCounter> codeAttempts;
    // Code mails sent per address and per client.
    std::unique_ptr<AttemptCounter> mailsSent;
    // Answers that tell a client whether an address or account exists.
    std::unique_ptr<AttemptCounter> probes;
    // Argon2id hashing and verification, off the request workers.
    std::unique_ptr<HashPool> hashes;
    // Set by the server when it stops taking new connections before it exits;
    // GET /healthz then answers 503 so a balancer sends no more.
    std::atomic<bool> draining{false};
    // Every model request (streamed or structured) without holding a worker. Kept
    // last: it is destroyed first, cancelling what runs while the stores still exist.
    std::unique_ptr<ModelRelay> modelRelay;
};

// Opens the database (PostgreSQL at config.databaseUrl, else the SQLite file under
// config.dataDir) and builds the services. Tests pass
// their own clock and mailer; nullptr means the system clock and the mailer the
// configuration asks for.
std::unique_ptr<Services> makeServices(Config config, std::unique_ptr<Clock> clock = nullptr,
                                       std::unique_ptr<Mailer> mailer = nullptr);

// The database file inside a data folder.
std::filesystem::path databaseFile(const std::filesystem::path& dataDir);

} // namespace zandel::service
