#pragma once
// What the account routes ask of an attempt limit: how long a key must still
// wait, and counting or forgetting its attempts. One process keeps the counts in
// memory (AttemptLimiter); several instances on one database keep them in a table
// so that an attempt made through one instance counts on every other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zandel::service {

struct AttemptRules {
    int freeAttempts = 5;               // attempts recorded before any wait
    std::int64_t firstWaitMillis = 0;   // wait after the first attempt past the free ones
    std::int64_t longestWaitMillis = 0; // the wait doubles per further attempt up to this
    std::int64_t forgetAfterMillis = 0; // an entry this long without attempts is forgotten
    std::size_t maxEntries = 100000;    // keys kept in memory (the in-memory limiter only)
};

// A fixed limit: after `maxFailures` attempts the key waits until `windowMillis`
// have passed since its last attempt.
AttemptRules fixedLimitRules(int maxFailures, std::int64_t windowMillis);

// The milliseconds a key with `attempts` attempts, the last at `lastAttempt`, must
// still wait at `now`; 0 when it may try now. Every implementation uses this, so
// they agree on the waits.
std::int64_t attemptWaitMillis(const AttemptRules& rules, int attempts, std::int64_t lastAttempt,
                               std::int64_t now);

// true once a key whose last attempt was at `lastAttempt` is forgotten at `now`.
bool attemptsForgotten(const AttemptRules& rules, std::int64_t lastAttempt, std::int64_t now);

// The 16-byte digest a key is stored under, so neither memory nor rows keep the
// address or client itself and every key costs the same.
std::string attemptKeyDigest(std::string_view key);

class AttemptCounter {
public:
    virtual ~AttemptCounter() = default;

    // Milliseconds the key must still wait before it may try again; 0 when it may now.
    virtual std::int64_t waitMillis(std::string_view key, std::int64_t now) = 0;
    // Counts one attempt (a failure, or a mail sent) for the key.
    virtual void recordFailure(std::string_view key, std::int64_t now) = 0;
    // Forgets the key's attempts.
    virtual void recordSuccess(std::string_view key) = 0;
    // Keys currently remembered.
    virtual std::size_t size() = 0;

    // true while the key may try again.
    bool allowed(std::string_view key, std::int64_t now) { return waitMillis(key, now) == 0; }
};

} // namespace zandel::service
