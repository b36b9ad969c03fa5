#pragma once
// The time source of the service. Handlers ask the clock, never the system, so
// tests can move time (code expiry, the usage week).
#include <atomic>
#include <cstdint>

namespace zandel::service {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t nowMillis() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMillis() const override;
};

// A clock that stands still until a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMillis) : now_(startMillis) {}
    std::int64_t nowMillis() const override { return now_.load(); }
    void advanceMillis(std::int64_t delta) { now_ += delta; }

private:
    std::atomic<std::int64_t> now_;
};

} // namespace zandel::service
