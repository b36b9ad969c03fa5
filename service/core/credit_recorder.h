#pragma once
// Records the credits each AI request uses and answers the week's usage in the
// shape the home view charts.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace zandel::service {

class Clock;
class CreditStore;

class CreditRecorder {
public:
    CreditRecorder(CreditStore& store, const Clock& clock) : store_(store), clock_(clock) {}

    // Call once per AI request of a known account, e.g. record(id, "send_aichat", 1.0).
    void record(const std::string& accountId, const std::string& feature, double credits);

    // {"CurrentWeek": "2026-W51", "CreditUsageHistory": {"2026-W51": [{"name":"Mon","usage":…},
    // …7], "2026-W50": […]}}
    nlohmann::json weekHistory(const std::string& accountId);

private:
    CreditStore& store_;
    const Clock& clock_;
};

// The Monday 00:00 UTC that starts the week of `millis`.
std::int64_t weekStartMillis(std::int64_t millis);
// The ISO 8601 week key of the week starting at `mondayMillis`, e.g. "2026-W51".
std::string weekKey(std::int64_t mondayMillis);

} // namespace zandel::service
