#pragma once
// Counts failed attempts per key (an email address, an account) in a sliding
// window; once the limit is reached the key is refused until the window passes.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zandel::service {

class AttemptLimiter {
public:
    AttemptLimiter(int maxFailures, std::int64_t windowMillis)
        : maxFailures_(maxFailures), windowMillis_(windowMillis) {}

    // true while the key may try again.
    bool allowed(const std::string& key, std::int64_t now);
    void recordFailure(const std::string& key, std::int64_t now);
    void recordSuccess(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        std::int64_t windowStart = 0;
    };
    int maxFailures_;
    std::int64_t windowMillis_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace zandel::service
