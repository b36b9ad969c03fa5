#include "core/pg_attempt_counter.h"

#include "core/attempt_limiter.h"
#include "store/pg_database.h"

#include <algorithm>

namespace zandel::service {

namespace {

constexpr std::int64_t kPruneIntervalMillis = 60 * 1000;

} // namespace

PgAttemptCounter::PgAttemptCounter(PgDatabase& database, std::string limiter,
                                   const AttemptRules& rules)
    : database_(database), limiter_(std::move(limiter)), rules_(rules) {}

std::int64_t PgAttemptCounter::waitMillis(std::string_view key, std::int64_t now) {
    const std::string digest = attemptKeyDigest(key);
    return database_.read([&](PgConnection& connection) -> std::int64_t {
        PgStatement query = connection.prepare(
            "SELECT attempts, last_attempt FROM attempt_counts WHERE limiter = $1 AND "
            "key_digest = $2");
        query.bindAll(limiter_, Blob{digest});
        if (!query.step()) {
            return 0;
        }
        const int attempts = static_cast<int>(query.columnInt(0));
        const std::int64_t lastAttempt = query.columnInt(1);
        if (attemptsForgotten(rules_, lastAttempt, now)) {
            return 0;
        }
        return attemptWaitMillis(rules_, attempts, lastAttempt, now);
    });
}

void PgAttemptCounter::recordFailure(std::string_view key, std::int64_t now) {
    const std::string digest = attemptKeyDigest(key);
    database_.read([&](PgConnection& connection) {
        // One statement, so attempts made at once through several instances all
        // count. A row past the forget time starts over, as a forgotten key would.
        connection
            .prepare("INSERT INTO attempt_counts (limiter, key_digest, attempts, last_attempt) "
                     "VALUES ($1, $2, 1, $3) "
                     "ON CONFLICT (limiter, key_digest) DO UPDATE SET "
                     "attempts = CASE WHEN $3 - attempt_counts.last_attempt >= $4 THEN 1 "
                     "ELSE attempt_counts.attempts + 1 END, "
                     "last_attempt = GREATEST(attempt_counts.last_attempt, $3)")
            .bindAll(limiter_, Blob{digest}, now, rules_.forgetAfterMillis)
            .run();
    });
    pruneNowAndThen(now);
}

void PgAttemptCounter::recordSuccess(std::string_view key) {
    const std::string digest = attemptKeyDigest(key);
    database_.read([&](PgConnection& connection) {
        connection.prepare("DELETE FROM attempt_counts WHERE limiter = $1 AND key_digest = $2")
            .bindAll(limiter_, Blob{digest})
            .run();
    });
}

std::size_t PgAttemptCounter::size() {
    return database_.read([&](PgConnection& connection) {
        PgStatement query =
            connection.prepare("SELECT COUNT(*) FROM attempt_counts WHERE limiter = $1");
        query.bindAll(limiter_);
        query.step();
        return static_cast<std::size_t>(query.columnInt(0));
    });
}

void PgAttemptCounter::pruneNowAndThen(std::int64_t now) {
    std::int64_t last = lastPrune_.load();
    const std::int64_t interval = std::min(kPruneIntervalMillis, rules_.forgetAfterMillis);
    if (now - last < interval || !lastPrune_.compare_exchange_strong(last, now)) {
        return; // pruned a moment ago, or another thread prunes now
    }
    database_.read([&](PgConnection& connection) {
        connection.prepare("DELETE FROM attempt_counts WHERE limiter = $1 AND last_attempt <= $2")
            .bindAll(limiter_, now - rules_.forgetAfterMillis)
            .run();
        // A flood of new keys (random ids, many clients) is bounded as in memory: past
        // the entry cap, the keys idle the longest go first.
        connection
            .prepare("DELETE FROM attempt_counts WHERE limiter = $1 AND last_attempt < "
                     "(SELECT last_attempt FROM attempt_counts WHERE limiter = $1 "
                     "ORDER BY last_attempt DESC OFFSET $2 LIMIT 1)")
            .bindAll(limiter_, static_cast<std::int64_t>(rules_.maxEntries))
            .run();
    });
}

std::unique_ptr<AttemptCounter> makeAttemptCounter(PgDatabase* database, std::string limiter,
                                                   const AttemptRules& rules) {
    if (database != nullptr) {
        return std::make_unique<PgAttemptCounter>(*database, std::move(limiter), rules);
    }
    return std::make_unique<AttemptLimiter>(rules);
}

} // namespace zandel::service
