#include "services.h"

#include "store/pg_stores.h"
#include "store/sqlite_stores.h"

#include <algorithm>
#include <thread>

namespace zandel::service {

std::filesystem::path databaseFile(const std::filesystem::path& dataDir) {
    return dataDir / "zandel.sqlite3";
}

namespace {

// Handlers wait on the hash pool while their hash runs or queues, so threads +
// queue stay below the request workers: at least two workers remain for the rest.
std::unique_ptr<HashPool> makeHashPool(const Config& config) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t threads =
        config.hashThreads != 0 ? config.hashThreads : std::max<std::size_t>(1, cores / 2);
    std::size_t queue = std::max<std::size_t>(1, config.hashQueue);
    const std::size_t waitersAllowed =
        std::max<std::size_t>(2, config.workerThreads > 2 ? config.workerThreads - 2 : 0);
    queue = std::clamp<std::size_t>(queue, 1, waitersAllowed - 1);
    threads = std::clamp<std::size_t>(threads, 1, waitersAllowed - queue);
    return std::make_unique<HashPool>(threads, queue);
}

// One connection per worker thread, plus one for work outside requests, unless
// the pool size is set.
std::size_t databaseConnections(const Config& config) {
    return config.databasePool != 0 ? config.databasePool : config.workerThreads + 1;
}

void openStores(Services& services) {
    const Config& config = services.config;
    if (!config.databaseUrl.empty()) {
        if (!isPgUrl(config.databaseUrl)) {
            throw std::runtime_error("ZANDEL_DATABASE_URL must start with postgresql://");
        }
        services.pgDatabase =
            std::make_unique<PgDatabase>(config.databaseUrl, databaseConnections(config));
        services.accounts = makePgAccountStore(*services.pgDatabase);
        services.documents = makePgDocumentStore(*services.pgDatabase);
        services.chats = makePgChatStore(*services.pgDatabase);
        services.creditStore = makePgCreditStore(*services.pgDatabase);
        services.developers = makePgDeveloperStore(*services.pgDatabase);
        return;
    }
    services.database =
        std::make_unique<Database>(databaseFile(config.dataDir), databaseConnections(config));
    services.accounts = makeSqliteAccountStore(*services.database);
    services.documents = makeSqliteDocumentStore(*services.database);
    services.chats = makeSqliteChatStore(*services.database);
    services.creditStore = makeSqliteCreditStore(*services.database);
    services.developers = makeSqliteDeveloperStore(*services.database);
}

} // namespace

std::unique_ptr<Services> makeServices(Config config, std::unique_ptr<Clock> clock,
                                       std::unique_ptr<Mailer> mailer) {
    auto services = std::make_unique<Services>();
    services->config = std::move(config);
    services->clock = clock ? std::move(clock) : std::make_unique<SystemClock>();
    openStores(*services);
    services->credits = std::make_unique<CreditRecorder>(*services->creditStore, *services->clock);
    services->mailer = mailer ? std::move(mailer) : makeMailer(services->config);
    constexpr std::int64_t kSecond = 1000;
    constexpr std::int64_t kMinute = 60 * kSecond;
    constexpr std::int64_t kHour = 60 * kMinute;
    // Five free tries, then 1 s, 2 s, 4 s … up to 15 minutes between tries; per
    // address and client, so a stranger's guesses never make the owner wait.
    services->loginAttempts =
        std::make_unique<AttemptLimiter>(AttemptRules{5, kSecond, 15 * kMinute, kHour});
    services->codeAttempts = std::make_unique<AttemptLimiter>(10, kHour);
    services->mailsSent = std::make_unique<AttemptLimiter>(5, kHour);
    services->probes = std::make_unique<AttemptLimiter>(20, kHour);
    services->hashes = makeHashPool(services->config);
    services->modelRelay = std::make_unique<ModelRelay>();
    return services;
}

} // namespace zandel::service
