#pragma once
// The bytes of request bodies the service holds at once. Each request with a body
// takes its declared size from the budget before the body is read and gives it
// back when its handler is done; a request that does not fit is refused (503), so
// many large uploads at once cannot take all the memory.
#include <atomic>
#include <cstddef>
#include <memory>

namespace zandel::service {

class BodyBudget {
public:
    explicit BodyBudget(std::size_t totalBytes) : total_(totalBytes) {}

    // Gives the bytes back when it ends.
    class Reservation {
    public:
        Reservation(BodyBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        BodyBudget& budget_;
        std::size_t bytes_;
    };

    // A reservation of `bytes`, or nullptr when they do not fit in what is left.
    std::unique_ptr<Reservation> reserve(std::size_t bytes);

    std::size_t inUse() const { return used_; }

private:
    std::size_t total_;
    std::atomic<std::size_t> used_{0};
};

} // namespace zandel::service
