/*
 * Works out waits, expiry and key digests purely from the arguments, without any stored state.
 */
#include "core/attempt_counter.h"

#include <sodium.h>

#include <algorithm>
#include <array>

namespace zandel::service {

// First and longest wait are equal, so the wait does not double.
AttemptRules fixedLimitRules(int maxFailures, std::int64_t windowMillis) {
    return AttemptRules{maxFailures, windowMillis, windowMillis, windowMillis};
}

// With 5 free attempts, a first wait of 1000 and a longest of 3000, the fifth attempt brings a
// wait of 1000, the sixth 2000 and the seventh 3000, cut down from 4000. The wait runs from the
// last attempt.
std::int64_t attemptWaitMillis(const AttemptRules& rules, int attempts, std::int64_t lastAttempt,
                               std::int64_t now) {
    const int pastFree = attempts - rules.freeAttempts;
    if (pastFree < 0) {
        return 0;
    }
    std::int64_t wait = rules.firstWaitMillis;
    for (int doubling = 0; doubling < pastFree && wait > 0 && wait < rules.longestWaitMillis;
         ++doubling) {
        wait *= 2;
    }
    wait = std::min(wait, rules.longestWaitMillis);
    return std::max<std::int64_t>(0, lastAttempt + wait - now);
}

bool attemptsForgotten(const AttemptRules& rules, std::int64_t lastAttempt, std::int64_t now) {
    return now - lastAttempt >= rules.forgetAfterMillis;
}

std::string attemptKeyDigest(std::string_view key) {
    std::array<unsigned char, 16> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

} // namespace zandel::service
