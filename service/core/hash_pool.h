#pragma once
// Argon2id hashing and verification on a few threads of their own, so that a burst
// of logins cannot take every request worker. The queue in front of them is short:
// when it is full the caller answers 503 at once instead of waiting. A handler waits
// for its own result only, so at most threads + queue handlers wait at any time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zandel::service {

class HashPool {
public:
    // `lowerPriority` makes the hashing threads yield the CPU to request workers
    // (a higher nice value for those threads; Linux only).
    HashPool(std::size_t threads, std::size_t queueLimit, bool lowerPriority = true);
    ~HashPool(); // finishes the jobs already accepted
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // Runs the job on a pool thread; false (and the job is dropped) when
    // `queueLimit` jobs already wait.
    bool post(std::function<void()> job);

    // The password's hash ("" when hashing failed); nullopt when the pool is full.
    std::optional<std::string> hash(std::string_view password);
    // Whether the password matches the hash; nullopt when the pool is full.
    std::optional<bool> verify(const std::string& storedHash, std::string_view password);
    // Spends the time of a verification against a hash of a random password, for an
    // unknown or password-less account, and answers false; nullopt when full.
    std::optional<bool> verifyDecoy(std::string_view password);

    std::size_t threadCount() const { return threads_.size(); }

private:
    void work(bool lowerPriority);
    template <typename Result> std::optional<Result> runAndWait(std::function<Result()> job);
    const std::string& decoyHash();

    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::once_flag decoyOnce_;
    std::string decoyHash_;
    std::vector<std::thread> threads_;
};

} // namespace zandel::service
