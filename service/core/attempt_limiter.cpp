/*
 * Counts attempts per key in two structures that must change together under mutex_: order_ owns
 * the entries, and entries_ maps each digest to its place in that list. Waiting and recording
 * first drop expired entries, so a key found afterwards is still live.
 */
#include "core/attempt_limiter.h"

#include <algorithm>

namespace zandel::service {

AttemptLimiter::AttemptLimiter(const AttemptRules& rules) : rules_(rules) {
    // At least one entry must fit; with a cap of 0, recordFailure would take the front of an empty
    // list.
    rules_.maxEntries = std::max<std::size_t>(rules_.maxEntries, 1);
}

AttemptLimiter::AttemptLimiter(int maxFailures, std::int64_t windowMillis)
    : AttemptLimiter(fixedLimitRules(maxFailures, windowMillis)) {}

void AttemptLimiter::forgetExpired(std::int64_t now) {
    while (!order_.empty() && attemptsForgotten(rules_, order_.front().lastAttempt, now)) {
        // The map entry goes first, because the digest used to find it lives in the node that
        // pop_front destroys.
        entries_.erase(order_.front().digest);
        order_.pop_front();
    }
}

std::int64_t AttemptLimiter::waitMillis(std::string_view key, std::int64_t now) {
    // Hashed before the lock is taken, so other callers do not wait for it.
    const std::string digest = attemptKeyDigest(key);
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    auto found = entries_.find(digest);
    if (found == entries_.end()) {
        return 0;
    }
    const Entry& entry = *found->second;
    return attemptWaitMillis(rules_, entry.attempts, entry.lastAttempt, now);
}

void AttemptLimiter::recordFailure(std::string_view key, std::int64_t now) {
    const std::string digest = attemptKeyDigest(key);
    std::lock_guard lock(mutex_);
    forgetExpired(now);
    auto found = entries_.find(digest);
    if (found == entries_.end()) {
        if (entries_.size() >= rules_.maxEntries) {
            // Full: the key idle the longest makes room.
            entries_.erase(order_.front().digest);
            order_.pop_front();
        }
        // Starts at 0, since the shared code below counts this attempt too.
        order_.push_back(Entry{digest, 0, now});
        found = entries_.emplace(digest, std::prev(order_.end())).first;
    }
    Entry& entry = *found->second;
    ++entry.attempts;
    // A time earlier than the stored one does not move the last attempt back.
    entry.lastAttempt = std::max(entry.lastAttempt, now);
    // The newest attempt goes to the back, keeping the order by last attempt.
    order_.splice(order_.end(), order_, found->second);
}

void AttemptLimiter::recordSuccess(std::string_view key) {
    const std::string digest = attemptKeyDigest(key);
    std::lock_guard lock(mutex_);
    auto found = entries_.find(digest);
    if (found != entries_.end()) {
        // The list node is erased first, as found is no longer valid once its map entry is gone.
        order_.erase(found->second);
        entries_.erase(found);
    }
}

std::size_t AttemptLimiter::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace zandel::service
