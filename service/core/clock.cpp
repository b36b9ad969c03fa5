#include "core/clock.h"

#include <chrono>

namespace zandel::service {

std::int64_t SystemClock::nowMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace zandel::service
