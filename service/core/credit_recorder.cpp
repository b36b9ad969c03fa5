#include "core/credit_recorder.h"

#include "core/clock.h"
#include "store/credit_store.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace zandel::service {

namespace {

constexpr std::int64_t kDayMillis = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kWeekMillis = 7 * kDayMillis;
constexpr const char* kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr int kWeeksAnswered = 2; // the current week and the one before

// Floor division that also works before 1970.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::int64_t weekStartMillis(std::int64_t millis) {
    // 1970-01-01 was a Thursday: day 0 is three days after a Monday.
    const std::int64_t day = floorDiv(millis, kDayMillis);
    const std::int64_t mondayDay = day - ((day + 3) % 7 + 7) % 7;
    return mondayDay * kDayMillis;
}

std::string weekKey(std::int64_t mondayMillis) {
    // The ISO year and week are those of the week's Thursday.
    const std::time_t thursday = static_cast<std::time_t>((mondayMillis + 3 * kDayMillis) / 1000);
    std::tm utc{};
    gmtime_r(&thursday, &utc);
    const int week = utc.tm_yday / 7 + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", utc.tm_year + 1900, week);
    return text;
}

void CreditRecorder::record(const std::string& accountId, const std::string& feature,
                            double credits) {
    store_.recordUse(accountId, CreditUse{clock_.nowMillis(), credits, feature});
}

nlohmann::json CreditRecorder::weekHistory(const std::string& accountId) {
    const std::int64_t currentMonday = weekStartMillis(clock_.nowMillis());
    const std::int64_t firstMonday = currentMonday - (kWeeksAnswered - 1) * kWeekMillis;
    const auto uses = store_.usesBetween(accountId, firstMonday, currentMonday + kWeekMillis);
    nlohmann::json history = nlohmann::json::object();
    for (int week = 0; week < kWeeksAnswered; ++week) {
        const std::int64_t monday = firstMonday + week * kWeekMillis;
        double perDay[7] = {};
        for (const CreditUse& use : uses) {
            if (use.usedAt >= monday && use.usedAt < monday + kWeekMillis) {
                perDay[(use.usedAt - monday) / kDayMillis] += use.credits;
            }
        }
        nlohmann::json points = nlohmann::json::array();
        for (int day = 0; day < 7; ++day) {
            // Two decimals are what the chart shows; rounding avoids 0.30000000000000004.
            points.push_back(
                {{"name", kDayNames[day]}, {"usage", std::round(perDay[day] * 100.0) / 100.0}});
        }
        history[weekKey(monday)] = std::move(points);
    }
    return {{"CurrentWeek", weekKey(currentMonday)}, {"CreditUsageHistory", history}};
}

} // namespace zandel::service
