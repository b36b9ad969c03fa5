#pragma once
// Attempt limits kept in PostgreSQL, so that every instance of the service counts
// the same attempts: one row per limiter and key digest, changed by one atomic
// upsert per attempt. The waits and the forget time are those of AttemptLimiter.
#include "core/attempt_counter.h"

#include <atomic>
#include <memory>
#include <string>

namespace zandel::service {

class PgDatabase;

class PgAttemptCounter final : public AttemptCounter {
public:
    // `limiter` names this limit's rows ("login", "codes", …); every instance must
    // give the same limit the same name and rules.
    PgAttemptCounter(PgDatabase& database, std::string limiter, const AttemptRules& rules);

    std::int64_t waitMillis(std::string_view key, std::int64_t now) override;
    void recordFailure(std::string_view key, std::int64_t now) override;
    void recordSuccess(std::string_view key) override;
    // Rows of this limiter, including forgotten ones not yet pruned.
    std::size_t size() override;

private:
    // Deletes this limiter's forgotten rows, at most once per prune interval per
    // instance, so the table holds about the keys of one forget time.
    void pruneNowAndThen(std::int64_t now);

    PgDatabase& database_;
    std::string limiter_;
    AttemptRules rules_;
    std::atomic<std::int64_t> lastPrune_{0};
};

// The counter for one limit: in the database when `database` is given (several
// instances share it), otherwise in memory (one instance on SQLite).
std::unique_ptr<AttemptCounter> makeAttemptCounter(PgDatabase* database, std::string limiter,
                                                   const AttemptRules& rules);

} // namespace zandel::service
