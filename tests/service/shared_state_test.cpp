// State that every instance on one database must see alike: the attempt limits'
// rules, and the developers' frontend files, which live in the database (and
// reach it from the data folder of an installation that kept them there).
#include "core/attempt_counter.h"
#include "core/secrets.h"
#include "developer/app_files.h"
#include "developer/apps_cli.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zandel::service::testing {
namespace {

// Runs the attempt wait arithmetic as plain functions, then drives a real service over HTTP and
// through the apps command. The fixture registers a developer, lays out a small site to submit and
// can start a second service on the first one's configuration. The frontend cases share one path:
// submit, approve, then fetch below the app's current address, which answers 404 until the build
// is approved. What one instance writes is then read through the other, so a value kept in one
// process's memory would fail the check.
TEST(AttemptRules, WaitsGrowFromTheFirstUpToTheLongestAndEndWithTheForgetTime) {
    // Waiting starts at 2 attempts with 100 ms, doubles per further attempt up to 500 ms, and the
    // count is dropped 10,000 ms after the last attempt.
    const AttemptRules growing{2, 100, 500, 10'000};
    const AttemptRules fixed = fixedLimitRules(3, 1000);
    struct Case {
        // A reference, so both rule objects must outlive the table of cases.
        const AttemptRules& rules;
        int attempts;
        std::int64_t lastAttempt;
        std::int64_t now;
        // What is left of the wait at `now`: with `fixed`, a third attempt at 1000 blocks until
        // 2000, so at 1999 there is 1 ms to go.
        std::int64_t wait;
    };
    // Four attempts wait 100 * 2 * 2 = 400 ms; five would give 800 and are cut to 500. At 60
    // attempts plain doubling would no longer fit in 64 bits, so the cap has to hold before the
    // product overflows.
    const std::vector<Case> cases = {
        {growing, 0, 0, 0, 0},     {growing, 1, 0, 0, 0},     // free attempts
        {growing, 2, 0, 0, 100},   {growing, 2, 0, 40, 60},   // the first wait, partly over
        {growing, 2, 0, 100, 0},   {growing, 3, 0, 0, 200},   // over; then it doubles
        {growing, 4, 50, 50, 400}, {growing, 5, 0, 0, 500},   // up to the longest
        {growing, 60, 0, 0, 500},  {growing, 60, 0, 499, 1},  // and stays there
        {fixed, 2, 0, 0, 0},       {fixed, 3, 0, 0, 1000},    // a fixed limit: the window
        {fixed, 9, 0, 0, 1000},    {fixed, 3, 1000, 1999, 1}, // and nothing longer
    };
    for (const Case& one : cases) {
        EXPECT_EQ(attemptWaitMillis(one.rules, one.attempts, one.lastAttempt, one.now), one.wait)
            << one.attempts << " attempts, last at " << one.lastAttempt << ", now " << one.now;
    }
    // The limit is inclusive: 10,999 is 9,999 ms after the last attempt and still counts, while
    // 11,000 is exactly 10,000 ms after it and does not.
    EXPECT_FALSE(attemptsForgotten(growing, 1000, 10'999));
    EXPECT_TRUE(attemptsForgotten(growing, 1000, 11'000));
    EXPECT_TRUE(attemptsForgotten(fixed, 0, 1000));
    // The digest has a fixed length whatever the key, and two addresses that differ only in their
    // ending must not share one.
    EXPECT_EQ(attemptKeyDigest("ann@example.com").size(), 16u);
    EXPECT_NE(attemptKeyDigest("ann@example.com"), attemptKeyDigest("ann@example.org"));
}

class SharedStateTest : public ServiceFixture {
protected:
    // The test's own requests arrive over loopback, and the login case sends X-Forwarded-For, so
    // loopback is listed as a proxy.
    void adjust(Config& config) override { config.trustedProxies = {"127.0.0.1"}; }

    // The base fixture goes first because creating the account, calling the service and using the
    // data folder all need it in place.
    void SetUp() override {
        ServiceFixture::SetUp();
        account_ = createAccount("dev@example.com");
        key_ = randomUuid();
        const nlohmann::json body = {{"developer_api_key", key_},
                                     {"developer_account_id", account_}};
        // Registers over HTTP the same key that `apps` later passes to each command. A failure
        // here is fatal, and the test body is then not run.
        ASSERT_EQ(call("POST", "/api/zandel_apps/register_developer", {{"fw", "yes"}}, body.dump())
                      .status,
                  200u);
        files_ = dataDir_.path() / "submission";
        std::filesystem::create_directories(files_ / "site" / "assets");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a command reads it.
        std::ofstream(files_ / "main.py") << "def get_weather(city: str):\n    return 'sunny'\n";
        writeSite("<h1>Weather</h1>");
    }

    // The second server was built on a reference to `second_`, so it goes first, and both go
    // before the base fixture. Resetting is harmless in tests that never started them.
    void TearDown() override {
        secondServer_.reset();
        second_.reset();
        ServiceFixture::TearDown();
    }

    // Overwrites the page in place. The `site/assets` folder must exist, since opening a stream
    // creates no folders.
    void writeSite(const std::string& page) {
        std::ofstream(files_ / "site" / "index.html") << page;
        std::ofstream(files_ / "site" / "assets" / "app.js") << "export const page = 1;";
    }

    // Runs the command in this process against the given instance and returns its exit status: 0
    // when done, 1 for a refused submission. Both output streams end up in `lastOutput_`, which
    // each run replaces.
    int apps(const std::vector<std::string>& args, Services& services) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runAppsCommand(args, services, key_, out, err);
        lastOutput_ = out.str() + err.str();
        return status;
    }

    // The name is fixed, so a second call resubmits the same app instead of adding another.
    int submitWeather(Services& services) {
        return apps({"submit", "--name", "weather", "--description", "Weather lookups", "--source",
                     (files_ / "main.py").string(), "--frontend", (files_ / "site").string()},
                    services);
    }

    // A second instance of the service on the same database, with its own server.
    void startSecondInstance() {
        // The second clock is a separate object that starts at the first one's present time, so
        // times that the two instances write to the database agree.
        second_ = makeServices(services_->config,
                               std::make_unique<ManualClock>(services_->clock->nowMillis()),
                               std::make_unique<CapturingMailer>());
        secondServer_ = std::make_unique<Server>(*second_, router_);
        // Port 0 lets the system pick a free port, and `start` returns the one it got.
        secondPort_ = secondServer_->start("127.0.0.1", 0, 1);
    }

    // One request through the second instance.
    Answer callSecond(const std::string& method, const std::string& path,
                      const Headers& headers = {}) {
        // `call` connects to `port_`, so it is pointed at the second server for one request and
        // then put back. Needs `startSecondInstance` first, as the port is 0 until then.
        const std::uint16_t first = port_;
        port_ = secondPort_;
        Answer answer = call(method, path, headers);
        port_ = first;
        return answer;
    }

    // Returns a copy, so a value taken before a resubmission keeps the old build's folder. The app
    // must already have been submitted, because the lookup is dereferenced unchecked.
    DeveloperApp weather() { return *services_->developers->findByName("weather"); }

    std::string account_;
    std::string key_;
    std::filesystem::path files_;
    std::string lastOutput_;
    // Declared above the server that refers to it, so default destruction also ends the server
    // first.
    std::unique_ptr<Services> second_;
    std::unique_ptr<Server> secondServer_;
    std::uint16_t secondPort_ = 0;
};

TEST_F(SharedStateTest, ASubmittedFrontendIsServedFromTheDatabaseAlone) {
    ASSERT_EQ(submitWeather(*services_), 0) << lastOutput_;
    ASSERT_EQ(apps({"review", "weather", "approve"}, *services_), 0) << lastOutput_;
    EXPECT_FALSE(std::filesystem::exists(dataDir_.path() / "apps")) << "files went to the disk";
    // The submitted folder may change or go once it is taken.
    std::filesystem::remove_all(files_ / "site");

    const Answer page = call("GET", "/apps/weather/current/");
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.body, "<h1>Weather</h1>");
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.header("x-content-type-options"), "nosniff");
    const Answer script = call("GET", "/apps/weather/current/assets/app.js");
    EXPECT_EQ(script.body, "export const page = 1;");
    EXPECT_EQ(script.header("content-type"), "text/javascript; charset=utf-8");
    // Only a file answers: the folder holds no index page and its contents are not listed.
    EXPECT_EQ(call("GET", "/apps/weather/current/assets/").status, 404u);
}

TEST_F(SharedStateTest, AResubmittedFrontendReplacesTheOldBuild) {
    ASSERT_EQ(submitWeather(*services_), 0) << lastOutput_;
    ASSERT_EQ(apps({"review", "weather", "approve"}, *services_), 0);
    const DeveloperApp first = weather();

    writeSite("<h1>Weather 2</h1>");
    ASSERT_EQ(submitWeather(*services_), 0) << lastOutput_;
    const DeveloperApp second = weather();
    // Each submission gets a folder name of its own. Were the names equal, the next check would be
    // asking about the new build.
    ASSERT_NE(second.frontend->folder, first.frontend->folder);
    EXPECT_FALSE(services_->frontendFiles->hasBuild(first.id, first.frontend->folder))
        << "the old build stayed";
    EXPECT_EQ(call("GET", "/apps/weather/current/").status, 404u) << "served before review";
    ASSERT_EQ(apps({"review", "weather", "approve"}, *services_), 0);
    EXPECT_EQ(call("GET", "/apps/weather/current/").body, "<h1>Weather 2</h1>");

    // A frontend past the limits is refused and the app keeps the build it had.
    std::ofstream(files_ / "site" / "big.wasm").close();
    // Stretches the empty file to one byte past the limit without the test writing that much
    // content.
    std::filesystem::resize_file(files_ / "site" / "big.wasm", kFrontendOneFileLimit + 1);
    EXPECT_EQ(submitWeather(*services_), 1);
    EXPECT_NE(lastOutput_.find("larger than 16 MB"), std::string::npos) << lastOutput_;
    // A refusal changes neither the stored build nor its approval, so the page is still served
    // without another review.
    EXPECT_EQ(weather().frontend->folder, second.frontend->folder);
    EXPECT_EQ(call("GET", "/apps/weather/current/").body, "<h1>Weather 2</h1>");
}

TEST_F(SharedStateTest, AFrontendLeftInTheDataFolderMovesIntoTheDatabaseAtStart) {
    ASSERT_EQ(submitWeather(*services_), 0) << lastOutput_;
    ASSERT_EQ(apps({"review", "weather", "approve"}, *services_), 0);
    // As an earlier version left it: the files in the data folder, none in the database.
    const DeveloperApp app = weather();
    // The folder name is relative to the data folder and also names the build in the database.
    const auto folder = dataDir_.path() / app.frontend->folder;
    std::filesystem::create_directories(folder / "assets");
    std::ofstream(folder / "index.html") << "<h1>Kept on disk</h1>";
    std::ofstream(folder / "assets" / "app.js") << "export const kept = true;";
    std::ofstream(folder / ".secret") << "SECRET=1";
    // Only the files go. The app and its approval stay, so the 404 below can come only from the
    // missing build.
    services_->frontendFiles->dropBuild(app.id, app.frontend->folder);
    ASSERT_EQ(call("GET", "/apps/weather/current/").status, 404u);

    // The import happens during this start. The first instance then serves the moved page too,
    // though it was running before the move.
    startSecondInstance(); // a start of the new version on the same data
    EXPECT_EQ(call("GET", "/apps/weather/current/").body, "<h1>Kept on disk</h1>");
    EXPECT_EQ(callSecond("GET", "/apps/weather/current/assets/app.js").body,
              "export const kept = true;");
    EXPECT_EQ(call("GET", "/apps/weather/current/.secret").status, 404u);
    EXPECT_TRUE(std::filesystem::exists(folder / "index.html")) << "the user's files were removed";

    // Once moved, a start leaves the database alone.
    std::ofstream(folder / "index.html") << "<h1>Changed on disk</h1>";
    // Returns 0 since nothing was moved; a second import would have let the edited page replace
    // the stored one.
    EXPECT_EQ(
        importFrontendFolders(*services_->developers, *services_->frontendFiles, dataDir_.path()),
        0);
    EXPECT_EQ(call("GET", "/apps/weather/current/").body, "<h1>Kept on disk</h1>");
}

TEST_F(SharedStateTest, TwoInstancesOnOneDatabaseServeTheSameFrontends) {
    startSecondInstance();
    // Submitting through one instance and approving through the other works only if both steps go
    // through the database.
    ASSERT_EQ(submitWeather(*second_), 0) << lastOutput_;
    ASSERT_EQ(apps({"review", "weather", "approve"}, *services_), 0) << lastOutput_;
    EXPECT_EQ(call("GET", "/apps/weather/current/").body, "<h1>Weather</h1>");
    EXPECT_EQ(callSecond("GET", "/apps/weather/current/").body, "<h1>Weather</h1>");
}

TEST_F(SharedStateTest, WithPostgreSqlFailedLoginsThroughOneInstanceCountOnTheOther) {
    if (services_->config.databaseUrl.empty()) {
        GTEST_SKIP() << "with SQLite one instance keeps its attempt limits in memory";
    }
    createAccount("ann@example.com");
    startSecondInstance();
    // Name and forwarded address stay the same in each request, so the failures add up whichever
    // of them the limit is kept by.
    const auto login = [](const std::string& password) {
        return Headers{
            {"un", "ann@example.com"}, {"pw", password}, {"X-Forwarded-For", "203.0.113.9"}};
    };
    // Attempts 0, 2 and 4 go through the first instance, 1 and 3 through the second.
    for (int i = 0; i < 5; ++i) {
        const bool throughFirst = i % 2 == 0;
        const Answer wrong = throughFirst
                                 ? call("POST", "/api/login", login("wrong-password"))
                                 : callSecond("POST", "/api/login", login("wrong-password"));
        EXPECT_EQ(wrong.status, 401u) << "attempt " << i;
    }
    // The password is right this time, yet the limit answers first. This instance saw only two of
    // the five failures itself.
    const Answer early = callSecond("POST", "/api/login", login("password123"));
    EXPECT_EQ(early.status, 429u) << "the other instance did not count the failures";
    EXPECT_EQ(early.header("retry-after"), "1");
    EXPECT_EQ(call("POST", "/api/login", login("password123")).status, 429u);
}

} // namespace
} // namespace zandel::service::testing
