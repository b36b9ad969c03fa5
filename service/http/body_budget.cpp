#include "http/body_budget.h"

#include <malloc.h>

namespace zandel::service {

namespace {

// After a body this large, the last one out hands freed memory back to the system:
// the allocator otherwise keeps the pages of big parsed bodies for itself.
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;

} // namespace

BodyBudget::Reservation::~Reservation() {
    const std::size_t before = budget_.used_.fetch_sub(bytes_);
    if (bytes_ >= kTrimAfterBytes && before == bytes_) {
        malloc_trim(0);
    }
}

std::unique_ptr<BodyBudget::Reservation> BodyBudget::reserve(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
        if (bytes > total_ || used > total_ - bytes) {
            return nullptr;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return std::make_unique<Reservation>(*this, bytes);
}

} // namespace zandel::service
