#pragma once
// Counts attempts per key (an email address, an address and client, an account)
// and makes the key wait once it has used its free attempts. Each call costs O(1):
// entries sit in a list ordered by their last attempt, so expired ones are dropped
// from its front, and when the table is full the entry idle the longest goes first.
// Keys are stored as 16-byte digests, so memory is bounded by the entry cap alone.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zandel::service {

struct AttemptRules {
    int freeAttempts = 5;               // attempts recorded before any wait
    std::int64_t firstWaitMillis = 0;   // wait after the first attempt past the free ones
    std::int64_t longestWaitMillis = 0; // the wait doubles per further attempt up to this
    std::int64_t forgetAfterMillis = 0; // an entry this long without attempts is forgotten
    std::size_t maxEntries = 100000;
};

class AttemptLimiter {
public:
    explicit AttemptLimiter(const AttemptRules& rules);
    // A fixed limit: after `maxFailures` attempts the key waits until `windowMillis`
    // have passed since its last attempt.
    AttemptLimiter(int maxFailures, std::int64_t windowMillis);

    // Milliseconds the key must still wait before it may try again; 0 when it may now.
    std::int64_t waitMillis(std::string_view key, std::int64_t now);
    // true while the key may try again.
    bool allowed(std::string_view key, std::int64_t now) { return waitMillis(key, now) == 0; }
    // Counts one attempt (a failure, or a mail sent) for the key.
    void recordFailure(std::string_view key, std::int64_t now);
    // Forgets the key's attempts.
    void recordSuccess(std::string_view key);

    // Keys currently remembered (at most the rules' maxEntries).
    std::size_t size();

private:
    struct Entry {
        std::string digest;
        int attempts = 0;
        std::int64_t lastAttempt = 0;
    };
    using Order = std::list<Entry>;

    static std::string digestOf(std::string_view key);
    std::int64_t waitFor(const Entry& entry, std::int64_t now) const;
    // Drops entries from the front of the order that have not been used for the
    // forget time; stops at the first that is still live.
    void forgetExpired(std::int64_t now);

    AttemptRules rules_;
    std::mutex mutex_;
    Order order_; // oldest last attempt first
    std::unordered_map<std::string, Order::iterator> entries_;
};

} // namespace zandel::service
