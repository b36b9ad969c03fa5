// What instances on one PostgreSQL database share: attempt counts and frontend
// files written through one pool are seen through another. Runs when
// ZANDEL_TEST_DATABASE_URL names a server (scripts/with_postgres.sh sets it).
#include "core/pg_attempt_counter.h"
#include "developer/frontend_file_store.h"
#include "store/pg_database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace zandel::service::testing {
namespace {

// An unset variable gives a null pointer, which a std::string must not be built from. The empty
// result is what makes SetUp skip the test.
std::string testServerUrl() {
    const char* url = std::getenv("ZANDEL_TEST_DATABASE_URL");
    return url != nullptr ? url : "";
}

// A fresh database on the test server for one test, dropped at its end.
class ScratchDatabase {
public:
    // The process id keeps names apart between test processes on one server, and the counter does
    // so within a process.
    ScratchDatabase() {
        static std::atomic<int> counter{0};
        name_ = "zs_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        // Database names take no bound parameters; this one is digits, letters and "_".
        PgConnection(testServerUrl(), "the test server").execute("CREATE DATABASE " + name_);
        const std::string server = testServerUrl();
        const std::size_t slash = server.find('/', server.find("://") + 3);
        const std::size_t query = server.find('?');
        url_ = server.substr(0, slash == std::string::npos ? query : slash) + "/" + name_ +
               (query == std::string::npos ? "" : server.substr(query));
    }
    ~ScratchDatabase() {
        try {
            // FORCE ends sessions that are still connected; PostgreSQL otherwise refuses to drop a
            // database in use.
            PgConnection(testServerUrl(), "the test server")
                .execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (...) {
            // A leftover database goes with the throwaway cluster.
        }
    }
    const std::string& url() const { return url_; }

private:
    std::string name_;
    std::string url_;
};

class SharedPgStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, but TearDown still runs. It then
        // resets empty pointers, which does nothing.
        if (testServerUrl().empty()) {
            GTEST_SKIP() << "ZANDEL_TEST_DATABASE_URL is not set";
        }
        scratch_ = std::make_unique<ScratchDatabase>();
        // Two pools on one database, as two instances of the service have.
        first_ = std::make_unique<PgDatabase>(scratch_->url(), 3);
        second_ = std::make_unique<PgDatabase>(scratch_->url(), 3);
    }

    void TearDown() override {
        // Both pools close their connections before the database under them is dropped.
        first_.reset();
        second_.reset();
        scratch_.reset();
    }

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<PgDatabase> first_;
    std::unique_ptr<PgDatabase> second_;
};

TEST_F(SharedPgStateTest, AttemptsCountedThroughOneInstanceHoldOnTheOther) {
    // Times are passed in as plain numbers, so nothing here sleeps. Two failures at 0 give a wait
    // of 100, and a third at 100 doubles it to 200.
    const AttemptRules rules{2, 100, 500, 10'000};
    // The first two counters share a name and so their rows, though they use different pools. The
    // third differs only in name and must see none of those attempts.
    PgAttemptCounter one(*first_, "login", rules);
    PgAttemptCounter other(*second_, "login", rules);
    PgAttemptCounter codes(*second_, "codes", rules);

    one.recordFailure("ann", 0);
    one.recordFailure("ann", 0);
    EXPECT_EQ(other.waitMillis("ann", 0), 100);
    other.recordFailure("ann", 100);
    EXPECT_EQ(one.waitMillis("ann", 100), 200) << "the third attempt doubles the wait";
    EXPECT_EQ(one.waitMillis("bob", 100), 0) << "keys are counted apart";
    EXPECT_EQ(codes.waitMillis("ann", 100), 0) << "limits are counted apart";
    other.recordSuccess("ann");
    EXPECT_EQ(one.waitMillis("ann", 100), 0) << "a success through one instance forgets";

    // Past the forget time a key starts over, on either instance.
    for (int i = 0; i < 3; ++i) {
        // Three failures at 1000 give 200 again. At 11'000, exactly 10'000 later, they no longer
        // count, so two new failures bring just the first wait of 100; had the old ones remained,
        // it would be longer.
        one.recordFailure("ann", 1000);
    }
    EXPECT_EQ(other.waitMillis("ann", 1000), 200);
    EXPECT_EQ(other.waitMillis("ann", 11'000), 0);
    other.recordFailure("ann", 11'000);
    other.recordFailure("ann", 11'000);
    EXPECT_EQ(one.waitMillis("ann", 11'000), 100) << "the forgotten attempts still counted";
}

TEST_F(SharedPgStateTest, AttemptsMadeAtOnceThroughBothInstancesAllCount) {
    // Four threads with ten attempts each make exactly the limit of 40. One lost update would
    // leave 39 and no wait, so the check below notices even a single one.
    const AttemptRules rules = fixedLimitRules(40, 60'000);
    PgAttemptCounter one(*first_, "login", rules);
    PgAttemptCounter other(*second_, "login", rules);
    std::vector<std::thread> guessers;
    // Each counter serves two threads, so attempts collide within a pool as well as between the
    // pools.
    for (AttemptCounter* counter : {&one, &other, &one, &other}) {
        guessers.emplace_back([counter] {
            for (int i = 0; i < 10; ++i) {
                counter->recordFailure("ann", 5000);
            }
        });
    }
    for (std::thread& guesser : guessers) {
        guesser.join();
    }
    EXPECT_EQ(one.waitMillis("ann", 5000), 60'000) << "an attempt made at once was lost";
}

TEST_F(SharedPgStateTest, ForgottenRowsArePrunedAsAttemptsGoOn) {
    const AttemptRules rules = fixedLimitRules(3, 60'000);
    PgAttemptCounter one(*first_, "probes", rules);
    PgAttemptCounter logins(*first_, "login", rules);
    // As old as the keys that get pruned below, but under another limit's name, so it has to
    // survive.
    logins.recordFailure("kept", 0);
    for (int i = 0; i < 50; ++i) {
        one.recordFailure("client-" + std::to_string(i), 0);
    }
    EXPECT_EQ(one.size(), 50u);
    // Twice the 60'000 window after the first attempts. This one new failure must clear out all 50
    // old keys and leave only its own row.
    one.recordFailure("late", 60'000 + 60'000);
    EXPECT_EQ(one.size(), 1u) << "the forgotten keys stayed";
    EXPECT_EQ(logins.size(), 1u) << "another limit's rows were pruned";
}

TEST_F(SharedPgStateTest, AFloodOfNewKeysIsCutToTheEntryCapKeepingTheNewest) {
    // With a window of an hour nothing is old enough to be forgotten at 70'000, so only the entry
    // cap can remove rows.
    AttemptRules rules = fixedLimitRules(3, 3'600'000);
    rules.maxEntries = 10;
    PgAttemptCounter flooded(*first_, "probes", rules);
    // 40 keys over two prune intervals, none old enough to be forgotten.
    for (int i = 0; i < 40; ++i) {
        flooded.recordFailure("random-id-" + std::to_string(i), 1000 + i);
    }
    for (int i = 0; i < 3; ++i) {
        // Three failures reach the limit, so the full wait below shows that the cut spared this
        // key and its count.
        flooded.recordFailure("late", 70'000);
    }
    // One row above the cap of 10 is accepted, so the test does not settle whether the cut comes
    // before or after the newest row is written.
    EXPECT_LE(flooded.size(), 11u) << "the rows past the cap stayed";
    EXPECT_EQ(flooded.waitMillis("late", 70'000), 3'600'000) << "the newest key was dropped";
    EXPECT_EQ(flooded.waitMillis("random-id-0", 70'000), 0);
}

TEST_F(SharedPgStateTest, FrontendFilesWrittenThroughOneInstanceAreReadThroughTheOther) {
    // The rows form a chain from account to developer to app, which the deletion at the end of the
    // test relies on.
    first_->read([](PgConnection& connection) {
        connection.execute(
            "INSERT INTO accounts (id, username, email, created_at) VALUES ('acc', 'Ann', "
            "'ann@example.com', 0);"
            "INSERT INTO developers (key_hash, account_id, created_at) VALUES ('key', 'acc', 0);"
            "INSERT INTO developer_apps (id, developer_key_hash, name, author, description, "
            "category, authorized, app_status, source_code, created_at) VALUES ('app', 'key', "
            "'weather', 'Ann', '', 'General', 'AUTHORIZED', 'LIVE', '', 0)");
    });
    auto one = makePgFrontendFileStore(*first_);
    auto other = makePgFrontendFileStore(*second_);
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and be empty. The bytes also include 0xff, which is not valid UTF-8, so the store
    // must keep content as binary.
    const std::string binary("\0\x01\xff\x7f png", 8);
    one->putBuild("app", "apps/app/b1",
                  {{"index.html", "<h1>Weather</h1>"}, {"assets/logo.png", binary}, {"empty", ""}});
    EXPECT_EQ(other->readFile("app", "apps/app/b1", "index.html"), "<h1>Weather</h1>");
    EXPECT_EQ(other->readFile("app", "apps/app/b1", "assets/logo.png"), binary);
    // An empty file and a missing one must stay distinct: the first reads as "", the second as no
    // value.
    EXPECT_EQ(other->readFile("app", "apps/app/b1", "empty"), "");
    EXPECT_EQ(other->readFile("app", "apps/app/b1", "missing.html"), std::nullopt);
    EXPECT_EQ(other->readFile("app", "apps/app/b2", "index.html"), std::nullopt);

    // Putting a build again replaces it whole.
    other->putBuild("app", "apps/app/b1", {{"index.html", "<h1>New</h1>"}});
    EXPECT_EQ(one->readFile("app", "apps/app/b1", "index.html"), "<h1>New</h1>");
    // The second put did not name this file, so its absence shows that a build is replaced and not
    // merged.
    EXPECT_EQ(one->readFile("app", "apps/app/b1", "empty"), std::nullopt);

    one->putBuild("app", "apps/app/b2", {{"index.html", "<h1>Two</h1>"}});
    other->dropBuild("app", "apps/app/b1");
    EXPECT_FALSE(one->hasBuild("app", "apps/app/b1"));
    EXPECT_TRUE(one->hasBuild("app", "apps/app/b2"));
    // Deleting the account removes its apps and their files.
    second_->read([](PgConnection& connection) {
        connection.execute("DELETE FROM accounts WHERE id = 'acc'");
    });
    // b1 was dropped above, so b2 is the build left to show that the deletion reaches stored
    // files.
    EXPECT_FALSE(one->hasBuild("app", "apps/app/b2"));
}

} // namespace
} // namespace zandel::service::testing
