#include "core/hash_pool.h"

#include "core/secrets.h"

#include <future>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zandel::service {

namespace {

// Nice value of the hashing threads: hashes still finish on an idle machine, but
// cheap requests get the CPU first when both want it.
constexpr int kHashThreadNice = 10;

void lowerThisThreadsPriority() {
#ifdef __linux__
    // On Linux the nice value belongs to the thread named by its id.
    const auto threadId = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, threadId, kHashThreadNice);
#endif
}

} // namespace

HashPool::HashPool(std::size_t threads, std::size_t queueLimit, bool lowerPriority)
    : queueLimit_(queueLimit) {
    threads = threads == 0 ? 1 : threads;
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this, lowerPriority] { work(lowerPriority); });
    }
}

HashPool::~HashPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void HashPool::work(bool lowerPriority) {
    if (lowerPriority) {
        lowerThisThreadsPriority();
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return; // stopping with nothing left to do
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

bool HashPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueLimit_) {
            return false;
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

template <typename Result> std::optional<Result> HashPool::runAndWait(std::function<Result()> job) {
    std::packaged_task<Result()> task(std::move(job));
    std::future<Result> result = task.get_future();
    // The caller waits below, so the task outlives its run on the pool thread.
    if (!post([&task] { task(); })) {
        return std::nullopt;
    }
    return result.get();
}

std::optional<std::string> HashPool::hash(std::string_view password) {
    return runAndWait<std::string>([password] { return hashPassword(password); });
}

std::optional<bool> HashPool::verify(const std::string& storedHash, std::string_view password) {
    return runAndWait<bool>(
        [&storedHash, password] { return verifyPassword(storedHash, password); });
}

std::optional<bool> HashPool::verifyDecoy(std::string_view password) {
    return runAndWait<bool>([this, password] {
        verifyPassword(decoyHash(), password);
        return false;
    });
}

const std::string& HashPool::decoyHash() {
    // Made on first use, on a pool thread, from a password nobody knows.
    std::call_once(decoyOnce_, [this] { decoyHash_ = hashPassword(randomIdentifier()); });
    return decoyHash_;
}

} // namespace zandel::service
