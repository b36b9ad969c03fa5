// The pieces behind account safety: the attempt limiter's waits and bound, the
// password hashing pool's bounded queue, and which address counts as the client.
#include "core/attempt_limiter.h"
#include "core/config.h"
#include "core/hash_pool.h"
#include "core/secrets.h"
#include "http/client_address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <map>

using namespace zandel::service;

TEST(AttemptLimiter, WaitsGrowAfterTheFreeAttemptsAndEndWithAForgetTime) {
    // Two free attempts, then 100 ms, 200 ms, 400 ms, capped at 500 ms.
    AttemptLimiter limiter(AttemptRules{2, 100, 500, 10'000});
    struct Step {
        std::int64_t at;
        std::int64_t waitBefore; // what waitMillis answers just before the attempt
    };
    // The middle steps fall on the moment the running wait ends. The second failure at 0 sets 100
    // ms, the one at 100 sets 200 (until 300), then 400 (until 700), and 800 is cut to 500 (until
    // 1200). At 1699 one millisecond is left of the wait that ends at 1700.
    const std::vector<Step> steps = {
        {0, 0}, {0, 0}, {100, 0}, {300, 0}, {700, 0}, {1200, 0}, {1699, 1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(limiter.waitMillis("k", step.at), step.waitBefore) << "at " << step.at;
        if (step.waitBefore == 0) {
            limiter.recordFailure("k", step.at);
        }
    }
    // Attempts so far: 0, 0, 100, 300, 700, 1200: the last wait is capped at 500.
    EXPECT_EQ(limiter.waitMillis("k", 1200), 500);
    EXPECT_EQ(limiter.waitMillis("other", 1200), 0) << "keys are counted apart";
    limiter.recordSuccess("k");
    EXPECT_EQ(limiter.waitMillis("k", 1200), 0) << "success forgets the key";

    limiter.recordFailure("k", 2000);
    limiter.recordFailure("k", 2000);
    EXPECT_GT(limiter.waitMillis("k", 2000), 0);
    // The last failure was at 2000 and the forget time is 10,000, so the key is due to go at
    // 12,000. size() is given no time, so this lookup has to drop the entry.
    EXPECT_EQ(limiter.waitMillis("k", 12'000), 0) << "not forgotten after the forget time";
    EXPECT_EQ(limiter.size(), 0u);
}

TEST(AttemptLimiter, AFloodOfKeysStaysWithinTheCapAndKeepsTheNewest) {
    // With one free attempt a single failure already starts a 60-second wait, so a key's wait
    // shows whether its entry still exists.
    AttemptRules rules{1, 60'000, 60'000, 15 * 60'000};
    rules.maxEntries = 1000;
    AttemptLimiter limiter(rules);
    // Long keys too: memory per entry must not grow with them.
    const std::string padding(4096, 'x');
    for (int i = 0; i < 50'000; ++i) {
        limiter.recordFailure("flood-" + std::to_string(i) + padding, i / 100);
        ASSERT_LE(limiter.size(), 1000u) << "after " << i << " keys";
    }
    // The failures run from time 0 to 499, so at 500 both keys would still be waiting if kept. A
    // wait of 0 for flood-0 therefore means that its entry was pushed out.
    EXPECT_GT(limiter.waitMillis("flood-49999" + padding, 500), 0) << "the newest key was lost";
    EXPECT_EQ(limiter.waitMillis("flood-0" + padding, 500), 0) << "the oldest key was kept";
    // Idle entries go as time passes, without a new failure.
    EXPECT_EQ(limiter.waitMillis("anything", 500 + 15 * 60'000), 0);
    // Even the newest failure, at 499, is past its 15 minutes by then, and looking up an unrelated
    // key is enough to clear the table.
    EXPECT_EQ(limiter.size(), 0u);
}

TEST(HashPool, RefusesWorkPastItsQueueAndFinishesWhatItTook) {
    initialiseSecrets();
    HashPool pool(1, 1, /*lowerPriority=*/false);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    ASSERT_TRUE(pool.post([&] {
        started.set_value();
        released.wait();
    }));
    // Without this wait the first job might still sit in the queue and take the one place the next
    // post needs.
    started.get_future().wait(); // the one thread is busy now
    std::promise<void> queuedRan;
    ASSERT_TRUE(pool.post([&] { queuedRan.set_value(); })) << "the queue had room for one";
    // A full queue makes post answer false instead of blocking. If it blocked, the test would
    // never reach the line that frees the thread.
    EXPECT_FALSE(pool.post([] {})) << "a job past the queue limit was taken";
    release.set_value();
    // The time limit turns a lost job into a failed check instead of a test that hangs.
    EXPECT_EQ(queuedRan.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the queued job never ran";

    // Once free, hashing and verification run on the pool.
    const auto hash = pool.hash("correct horse");
    ASSERT_TRUE(hash && !hash->empty());
    // The expected values are engaged optionals, so an empty result fails these checks and cannot
    // pass for a wrong password. The decoy answers false even for the password that was just
    // hashed.
    EXPECT_EQ(pool.verify(*hash, "correct horse"), std::optional<bool>(true));
    EXPECT_EQ(pool.verify(*hash, "wrong horse"), std::optional<bool>(false));
    EXPECT_EQ(pool.verifyDecoy("correct horse"), std::optional<bool>(false));
}

TEST(ClientAddress, ForwardedForCountsOnlyFromATrustedProxy) {
    struct Case {
        const char* name;
        const char* peer;
        std::vector<const char*> forwardedFor; // one header per item
        std::vector<std::string> trusted;
        const char* client;
    };
    const std::vector<Case> cases = {
        {"no proxy configured", "203.0.113.5", {"198.51.100.1"}, {}, "203.0.113.5"},
        {"peer is not a trusted proxy",
         "203.0.113.5",
         {"198.51.100.1"},
         {"10.0.0.1"},
         "203.0.113.5"},
        {"trusted proxy, one entry", "10.0.0.1", {"198.51.100.1"}, {"10.0.0.1"}, "198.51.100.1"},
        {"client-written entries left of the real one are ignored",
         "10.0.0.1",
         {"1.2.3.4, 198.51.100.1"},
         {"10.0.0.1"},
         "198.51.100.1"},
        {"a chain of trusted proxies",
         "10.0.0.1",
         {"198.51.100.1, 10.0.0.2"},
         {"10.0.0.1", "10.0.0.2"},
         "198.51.100.1"},
        {"several headers read as one list",
         "10.0.0.1",
         {"1.2.3.4", "198.51.100.1"},
         {"10.0.0.1"},
         "198.51.100.1"},
        {"trusted proxy without the header", "10.0.0.1", {}, {"10.0.0.1"}, "10.0.0.1"},
        {"garbage stops the walk",
         "10.0.0.1",
         {"198.51.100.1, not-an-address"},
         {"10.0.0.1"},
         "10.0.0.1"},
        {"IPv4-mapped peer matches its IPv4 entry",
         "::ffff:10.0.0.1",
         {"2001:db8::7"},
         {"10.0.0.1"},
         "2001:db8::7"},
    };
    for (const Case& test : cases) {
        Request request;
        request.remoteAddress = test.peer;
        for (const char* value : test.forwardedFor) {
            request.headers.emplace_back("x-forwarded-for", value);
        }
        EXPECT_EQ(clientAddress(request, test.trusted), test.client) << test.name;
    }
}

namespace {

// Answers as getenv does, with null for a name that is not set. The map is static so that the
// returned pointer stays valid after the call.
const char* accountEnvironment(const char* name) {
    static const std::map<std::string, std::string> values = {
        {"ZANDEL_TRUSTED_PROXIES", " 10.0.0.1 ,, ::1"},
        {"ZANDEL_HASH_THREADS", "3"},
        {"ZANDEL_HASH_QUEUE", "-1"},
    };
    auto found = values.find(name);
    return found != values.end() ? found->second.c_str() : nullptr;
}

} // namespace

TEST(Config, ReadsTrustedProxiesAndTheHashPoolSettings) {
    const Config config = configFromEnvironment(accountEnvironment);
    // Spaces around an item are trimmed, and the empty item between the two commas is dropped.
    EXPECT_EQ(config.trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
    EXPECT_EQ(config.hashThreads, 3u);
    EXPECT_EQ(config.hashQueue, Config().hashQueue) << "a negative queue length was taken";
    EXPECT_TRUE(configFromEnvironment([](const char*) -> const char* {
                    return nullptr;
                }).trustedProxies.empty());
}
