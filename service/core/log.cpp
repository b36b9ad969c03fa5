#include "core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace zandel::service::log {

namespace {

std::mutex logMutex;
bool quietLog = false;

void write(const char* level, std::string_view line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(logMutex);
    if (quietLog) {
        return;
    }
    std::fprintf(stderr, "%s %s %.*s\n", stamp, level, static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

} // namespace

void info(std::string_view line) {
    write("info", line);
}
void warn(std::string_view line) {
    write("warn", line);
}
void error(std::string_view line) {
    write("error", line);
}

void setQuiet(bool quiet) {
    std::lock_guard lock(logMutex);
    quietLog = quiet;
}

} // namespace zandel::service::log
