#pragma once
// The attempt counter of a single instance, in memory: counts attempts per key (an
// email address, an address and client, an account) and makes the key wait once it
// has used its free attempts. Each call costs O(1):
// entries sit in a list ordered by their last attempt, so expired ones are dropped
// from its front, and when the table is full the entry idle the longest goes first.
// Keys are stored as 16-byte digests, so memory is bounded by the entry cap alone.
#include "core/attempt_counter.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zandel::service {

class AttemptLimiter final : public AttemptCounter {
public:
    explicit AttemptLimiter(const AttemptRules& rules);
    // A fixed limit: after `maxFailures` attempts the key waits until `windowMillis`
    // have passed since its last attempt.
    AttemptLimiter(int maxFailures, std::int64_t windowMillis);

    std::int64_t waitMillis(std::string_view key, std::int64_t now) override;
    void recordFailure(std::string_view key, std::int64_t now) override;
    void recordSuccess(std::string_view key) override;
    // Keys currently remembered (at most the rules' maxEntries).
    std::size_t size() override;

private:
    struct Entry {
        std::string digest;
        int attempts = 0;
        std::int64_t lastAttempt = 0;
    };
    using Order = std::list<Entry>;

    // Drops entries from the front of the order that have not been used for the
    // forget time; stops at the first that is still live.
    void forgetExpired(std::int64_t now);

    AttemptRules rules_;
    std::mutex mutex_;
    Order order_; // oldest last attempt first
    std::unordered_map<std::string, Order::iterator> entries_;
};

} // namespace zandel::service
