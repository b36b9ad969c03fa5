#include "core/attempt_limiter.h"

namespace zandel::service {

bool AttemptLimiter::allowed(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return true;
    }
    if (now - found->second.windowStart >= windowMillis_) {
        entries_.erase(found);
        return true;
    }
    return found->second.failures < maxFailures_;
}

void AttemptLimiter::recordFailure(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    if (entries_.size() > 100000) {
        // Bounded memory: forget entries whose window has passed.
        for (auto it = entries_.begin(); it != entries_.end();) {
            it = now - it->second.windowStart >= windowMillis_ ? entries_.erase(it) : std::next(it);
        }
    }
    Entry& entry = entries_[key];
    if (entry.failures == 0 || now - entry.windowStart >= windowMillis_) {
        entry.failures = 0;
        entry.windowStart = now;
    }
    ++entry.failures;
}

void AttemptLimiter::recordSuccess(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

} // namespace zandel::service
