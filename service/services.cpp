#include "services.h"

#include "store/sqlite_stores.h"

namespace zandel::service {

std::filesystem::path databaseFile(const std::filesystem::path& dataDir) {
    return dataDir / "zandel.sqlite3";
}

std::unique_ptr<Services> makeServices(Config config, std::unique_ptr<Clock> clock,
                                       std::unique_ptr<Mailer> mailer) {
    auto services = std::make_unique<Services>();
    services->config = std::move(config);
    services->clock = clock ? std::move(clock) : std::make_unique<SystemClock>();
    // One connection per worker thread, plus one for work outside requests.
    services->database = std::make_unique<Database>(databaseFile(services->config.dataDir),
                                                    services->config.workerThreads + 1);
    services->accounts = makeSqliteAccountStore(*services->database);
    services->documents = makeSqliteDocumentStore(*services->database);
    services->chats = makeSqliteChatStore(*services->database);
    services->creditStore = makeSqliteCreditStore(*services->database);
    services->credits = std::make_unique<CreditRecorder>(*services->creditStore, *services->clock);
    services->developers = makeSqliteDeveloperStore(*services->database);
    services->mailer = mailer ? std::move(mailer) : makeMailer(services->config);
    constexpr std::int64_t kFifteenMinutes = 15LL * 60 * 1000;
    services->loginAttempts = std::make_unique<AttemptLimiter>(10, kFifteenMinutes);
    services->codeAttempts = std::make_unique<AttemptLimiter>(10, kFifteenMinutes);
    services->modelRelay = std::make_unique<ModelRelay>();
    return services;
}

} // namespace zandel::service
