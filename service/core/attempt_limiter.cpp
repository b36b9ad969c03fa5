#include "core/attempt_limiter.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace zandel::service {

AttemptLimiter::AttemptLimiter(const AttemptRules& rules) : rules_(rules) {
    rules_.maxEntries = std::max<std::size_t>(rules_.maxEntries, 1);
}

AttemptLimiter::AttemptLimiter(int maxFailures, std::int64_t windowMillis)
    : AttemptLimiter(AttemptRules{maxFailures, windowMillis, windowMillis, windowMillis}) {}

std::string AttemptLimiter::digestOf(std::string_view key) {
    std::array<unsigned char, 16> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::int64_t AttemptLimiter::waitFor(const Entry& entry, std::int64_t now) const {
    const int pastFree = entry.attempts - rules_.freeAttempts;
    if (pastFree < 0) {
        return 0;
    }
    std::int64_t wait = rules_.firstWaitMillis;
    for (int doubling = 0; doubling < pastFree && wait > 0 && wait < rules_.longestWaitMillis;
         ++doubling) {
        wait *= 2;
    }
    wait = std::min(wait, rules_.longestWaitMillis);
    return std::max<std::int64_t>(0, entry.lastAttempt + wait - now);
}

void AttemptLimiter::forgetExpired(std::int64_t now) {
    while (!order_.empty() && now - order_.front().lastAttempt >= rules_.forgetAfterMillis) {
        entries_.erase(order_.front().digest);
        order_.pop_front();
    }
}

std::int64_t AttemptLimiter::waitMillis(std::string_view key, std::int64_t now) {
    const std::string digest = digestOf(key);
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    auto found = entries_.find(digest);
    return found == entries_.end() ? 0 : waitFor(*found->second, now);
}

void AttemptLimiter::recordFailure(std::string_view key, std::int64_t now) {
    const std::string digest = digestOf(key);
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    auto found = entries_.find(digest);
    if (found == entries_.end()) {
        if (entries_.size() >= rules_.maxEntries) {
            // Full: the key idle the longest makes room.
            entries_.erase(order_.front().digest);
            order_.pop_front();
        }
        order_.push_back(Entry{digest, 0, now});
        found = entries_.emplace(digest, std::prev(order_.end())).first;
    }
    Entry& entry = *found->second;
    ++entry.attempts;
    entry.lastAttempt = std::max(entry.lastAttempt, now);
    // The newest attempt goes to the back, keeping the order by last attempt.
    order_.splice(order_.end(), order_, found->second);
}

void AttemptLimiter::recordSuccess(std::string_view key) {
    const std::string digest = digestOf(key);
    std::lock_guard lock(mutex_);
    auto found = entries_.find(digest);
    if (found != entries_.end()) {
        order_.erase(found->second);
        entries_.erase(found);
    }
}

std::size_t AttemptLimiter::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace zandel::service
