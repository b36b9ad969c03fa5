// The developer platform: registration and key check, the reviewer commands, the
// console's lists and switches, denial reasons, messages, the live catalogue and
// the hosted frontends.
#include "core/secrets.h"
#include "developer/app_files.h"
#include "developer/apps_cli.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zandel::service::testing {
namespace {

// A leading digit is accepted, and an underscore is accepted after the first character, which
// "9lives" and "my-app_2" show.
TEST(AppFiles, AppNamesArePathSegmentsOfLowerCaseLettersDigitsAndDashes) {
    for (const char* good : {"weather", "a", "my-app_2", "9lives"}) {
        EXPECT_TRUE(isValidAppName(good)) << good;
    }
    // Each string breaks a rule: empty, a dash or underscore in front, upper case, a space, a
    // slash, dots, or a letter outside ASCII. A name becomes one segment of the /apps/ URL, so
    // "a/b" or ".." would change which path is meant.
    for (const char* bad : {"", "-app", "_app", "App", "my app", "a/b", "..", "a.b", "é"}) {
        EXPECT_FALSE(isValidAppName(bad)) << bad;
    }
    // A name of 64 characters is already too long, even though each character is allowed.
    EXPECT_FALSE(isValidAppName(std::string(64, 'a')));
}

// The source mixes the functions that count with look-alikes: a nested def, one with a leading
// underscore, a method inside a class, and an async def whose signature runs over two lines.
TEST(AppFiles, ActionsAreTheTopLevelPublicFunctionsWithTheirParameters) {
    const std::string source = "import os\n"
                               "def get_weather(city: str, days: int = 3):\n"
                               "    def inner(x):\n"
                               "        pass\n"
                               "def _private(x):\n"
                               "    pass\n"
                               "async def forecast(self, where: dict[str, int],\n"
                               "                   *args, **kwargs):\n"
                               "    pass\n"
                               "class Thing:\n"
                               "    def method(self): pass\n"
                               "def ping():\n"
                               "    return 1\n";
    // The second argument is the creation time, passed in so that the result does not depend on
    // the clock; it comes back unchanged as createdAt.
    const auto actions = actionsFromPython(source, 1000);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].entrypoint, "get_weather");
    EXPECT_EQ(actions[0].createdAt, 1000);
    using Payload = std::vector<std::pair<std::string, std::string>>;
    // A payload entry is the parameter name with its annotation. The default is dropped, so "days:
    // int = 3" gives {"days", "int"}.
    EXPECT_EQ(actions[0].payload, (Payload{{"city", "str"}, {"days", "int"}}));
    EXPECT_EQ(actions[1].entrypoint, "forecast");
    // Self, *args and **kwargs are left out because a caller does not fill them by name. The comma
    // inside dict[str, int] must not split the parameter, so an implementation has to track
    // brackets and not just cut at commas.
    EXPECT_EQ(actions[1].payload, (Payload{{"where", "dict[str, int]"}}));
    // Ping follows the class, so this also shows that the scan picks up again at top level once
    // the indented class body ends.
    EXPECT_EQ(actions[2].entrypoint, "ping");
    EXPECT_TRUE(actions[2].payload.empty());
}

// Builds a real folder tree for each test, because links and hidden files can only be checked on
// disk. The folder "site" plays the frontend, and outside.txt beside it is the file that must stay
// out of reach.
class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random part gives each test its own root, so tests running at the same time do not
        // share or delete each other's files.
        root_ = std::filesystem::temp_directory_path() / ("zandel-apps-" + randomIdentifier());
        std::filesystem::create_directories(root_ / "site" / "assets");
        // Each stream is a temporary that is closed at the end of its statement, so the content is
        // on disk before a test reads it.
        std::ofstream(root_ / "site" / "index.html") << "<h1>Hi</h1>";
        std::ofstream(root_ / "site" / "assets" / "app.js") << "alert(1)";
        std::ofstream(root_ / "site" / ".env") << "SECRET=1";
        std::ofstream(root_ / "outside.txt") << "private";
        // The link has an ordinary name inside site but leads to outside.txt, so a check of the
        // path text alone would let it through.
        std::filesystem::create_symlink(root_ / "outside.txt", root_ / "site" / "link.txt");
    }
    // Removing the root also takes the copies that tests make under it. The link itself is
    // removed, not followed.
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(AppFolderTest, TheCopyHoldsTheRegularFilesButNoLinksOrHiddenFiles) {
    // An empty string means success and any other text is the error, as the missing source folder
    // at the end shows.
    ASSERT_EQ(copyFrontendFolder(root_ / "site", root_ / "copy"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "copy" / "index.html"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "copy" / "assets" / "app.js"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "copy" / "link.txt"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "copy" / ".env"));
    EXPECT_NE(copyFrontendFolder(root_ / "missing", root_ / "copy2"), "");
}

TEST_F(AppFolderTest, HostedFilesCannotLeaveTheFolder) {
    const auto site = root_ / "site";
    // The empty path stands for the folder itself and is answered with its index.html.
    EXPECT_EQ(hostedFile(site, ""), site / "index.html");
    EXPECT_EQ(hostedFile(site, "assets/app.js"), site / "assets" / "app.js");
    EXPECT_EQ(hostedFile(site, "assets/"), std::nullopt); // no index.html there
    // Refusal does not depend only on where a path ends up: "./index.html" and "assets//app.js"
    // name real files inside site, yet their spelling is refused. The names link.txt and .env
    // exist in site too, while missing.html is simply absent.
    for (const char* escape :
         {"../outside.txt", "assets/../../outside.txt", "./index.html", "assets//app.js",
          "..\\outside.txt", "link.txt", ".env", "/etc/passwd", "missing.html"}) {
        EXPECT_EQ(hostedFile(site, escape), std::nullopt) << escape;
    }
    // The length 15 is 10 for "index.html", 1 for the zero byte and 4 for ".png". Without it the
    // string would end at the zero byte and become the valid "index.html", so the test would check
    // nothing.
    EXPECT_EQ(hostedFile(site, std::string("index.html\0.png", 15)), std::nullopt);
}

// Starts each test with one account, one registered developer key and a small app ready to submit.
// Commands run in this process on the same services that answer the HTTP calls, so a review made
// with apps() is visible to the next call().
class DeveloperPlatformTest : public ServiceFixture {
protected:
    void SetUp() override {
        // The override hides the base version, so it is called by hand, and first, because the
        // lines below already need the account and call helpers.
        ServiceFixture::SetUp();
        account_ = createAccount("dev@example.com");
        key_ = randomUuid();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with an
        // unregistered key.
        ASSERT_EQ(registerKey(key_, account_).status, 200u);
        files_ = dataDir_.path() / "submission";
        std::filesystem::create_directories(files_ / "site");
        std::ofstream(files_ / "main.py") << "def get_weather(city: str):\n    return 'sunny'\n";
        std::ofstream(files_ / "site" / "index.html") << "<h1>Weather</h1>";
    }

    // Returns the whole answer instead of asserting success, so that tests can also check refused
    // registrations.
    Answer registerKey(const std::string& key, const std::string& account) {
        const nlohmann::json body = {{"developer_api_key", key}, {"developer_account_id", account}};
        return call("POST", "/api/zandel_apps/register_developer", {{"fw", "yes"}}, body.dump());
    }

    // Returns the exit status of the command and keeps its text in lastOutput_, normal output
    // before errors, replacing the text of the previous command. Submissions pass a developer key;
    // the review, message and list commands go without one.
    int apps(const std::vector<std::string>& args, const std::optional<std::string>& key = {}) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = runAppsCommand(args, *services_, key, out, err);
        lastOutput_ = out.str() + err.str();
        return status;
    }

    // Submits the same app under the given key, so calling it with a second key tests the clash
    // over the name. The files are taken as they are at that moment: a test that needs more of
    // them in site must write them first.
    int submitWeather(const std::string& key) {
        return apps({"submit", "--name", "weather", "--description", "Weather lookups", "--source",
                     (files_ / "main.py").string(), "--frontend", (files_ / "site").string(),
                     "--author", "Ann", "--category", "Utilities"},
                    key);
    }

    Headers console(const std::string& key) const {
        return {{"Content-Type", "application/json"}, {"developer-api", key}};
    }

    // Asks the service afresh with key_ on each call. A list held in a variable goes stale after a
    // review or a switch, and another developer's list needs its own call with that key.
    nlohmann::json backends() {
        return call("GET", "/api/zandel_apps/get_developers_backends", console(key_))
            .json()["Backends"];
    }
    nlohmann::json frontends() {
        return call("GET", "/api/zandel_apps/get_developers_frontends", console(key_))
            .json()["Frontends"];
    }

    std::string account_;
    std::string key_;
    std::filesystem::path files_;
    // Tests stream this into their assertions, so a failed command shows its own message in the
    // test report.
    std::string lastOutput_;
};

TEST_F(DeveloperPlatformTest, RegistrationAndKeyCheck) {
    // The first two cases share this key, so their order matters: the first registers it and gets
    // 200, the second finds it taken and gets 409.
    const std::string fresh = randomUuid();
    struct Case {
        const char* name;
        std::string key;
        std::string account;
        unsigned status;
    };
    // Both accepted keys, fresh and key_, belong to account_, so one account may hold more than
    // one developer key.
    const std::vector<Case> cases = {
        {"new key", fresh, account_, 200},
        {"same key again", fresh, account_, 409},
        {"not a UUID", "my-password", account_, 400},
        {"unknown account", randomUuid(), "nobody", 404},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(registerKey(one.key, one.account).status, one.status) << one.name;
    }
    const auto exists = [&](const std::string& key) {
        return call("POST", "/api/zandel_apps/developer_api_exists",
                    {{"Content-Type", "application/json"}},
                    nlohmann::json({{"developer_api_key", key}}).dump())
            .status;
    };
    EXPECT_EQ(exists(fresh), 200u);
    EXPECT_EQ(exists(key_), 200u);
    // The key is compared exactly; a leading space is not trimmed away.
    EXPECT_EQ(exists(" " + key_), 404u);
    EXPECT_EQ(exists(randomUuid()), 404u);
    EXPECT_EQ(exists(""), 404u);
}

// Every row of every table of the PostgreSQL database, as text.
std::string everyStoredRow(PgDatabase& database) {
    return database.read([](PgConnection& connection) {
        std::vector<std::string> tables;
        {
            // Only tables of the current schema are listed, which leaves out PostgreSQL's own
            // catalogue. The names are collected first and this statement ends with its block,
            // before the connection is used for the row queries.
            PgStatement list = connection.prepare("SELECT tablename::TEXT FROM pg_tables "
                                                  "WHERE schemaname = current_schema()");
            while (list.step()) {
                tables.push_back(list.columnText(0));
            }
        }
        std::string rows;
        for (const std::string& table : tables) {
            // Casting the alias t to text turns a whole row into one string, so new tables and
            // columns are searched without a change here. A table name cannot be a bound
            // parameter, so it is joined into the SQL.
            PgStatement query = connection.prepare("SELECT t::TEXT FROM " + table + " t");
            while (query.step()) {
                rows += query.columnText(0) + "\n";
            }
        }
        return rows;
    });
}

TEST_F(DeveloperPlatformTest, KeysAreStoredOnlyAsHashes) {
    std::ostringstream bytes;
    // The same check runs on either database: as row text from PostgreSQL, or as the raw bytes of
    // the SQLite file.
    if (services_->pgDatabase) {
        bytes << everyStoredRow(*services_->pgDatabase);
    } else {
        std::ifstream file(databaseFile(dataDir_.path()), std::ios::binary);
        bytes << file.rdbuf();
        // The write-ahead log may hold the newest rows.
        std::ifstream wal(databaseFile(dataDir_.path()).string() + "-wal", std::ios::binary);
        // If there is no log file, nothing is added and the stream's fail bit is set, but str()
        // still returns what the main file gave.
        bytes << wal.rdbuf();
    }
    EXPECT_EQ(bytes.str().find(key_), std::string::npos);
    // Finding the hash proves that the search reached the stored key row. Without it, the check
    // above would also pass on empty or wrong data.
    EXPECT_NE(bytes.str().find(sha256Hex(key_)), std::string::npos);
}

TEST_F(DeveloperPlatformTest, ASubmittedAppIsReviewedAndShowsInTheConsoleAndTheCatalogue) {
    // The refused attempt must not reserve the name, since the next line submits the same name
    // with a registered key.
    EXPECT_EQ(submitWeather(randomUuid()), 1) << "an unregistered key cannot submit";
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;

    auto list = backends();
    ASSERT_EQ(list.size(), 1u);
    const std::string appId = list[0]["app_id"];
    EXPECT_EQ(list[0]["app_name"], "weather");
    EXPECT_EQ(list[0]["author"], "Ann");
    EXPECT_EQ(list[0]["desc"], "Weather lookups");
    EXPECT_EQ(list[0]["authorized"], "PENDING");
    EXPECT_EQ(list[0]["source_code"], "def get_weather(city: str):\n    return 'sunny'\n");
    EXPECT_EQ(list[0]["actions"][0]["entrypoint"], "get_weather");
    EXPECT_EQ(list[0]["actions"][0]["required_payload"],
              nlohmann::json::parse(R"([{"name":"city","type":"str"}])"));
    auto fronts = frontends();
    ASSERT_EQ(fronts.size(), 1u);
    EXPECT_EQ(fronts[0]["app_name"], "weather");
    EXPECT_EQ(fronts[0]["authorized"], "PENDING");
    // Comparing rfind(prefix, 0) with 0 tests for a prefix. The build carries this mark while it
    // waits for review and loses it on approval.
    EXPECT_EQ(fronts[0]["build_id"].get<std::string>().rfind("STAGING:", 0), 0u);
    EXPECT_EQ(call("GET", "/api/zandel_apps/live_apps").json()["Apps"], nlohmann::json::array());
    EXPECT_EQ(call("GET", "/apps/weather/current/").status, 404u) << "not live before review";

    // One approval covers both halves of the app: backend and frontend each move from PENDING to
    // AUTHORIZED and go live.
    ASSERT_EQ(apps({"review", "weather", "approve"}), 0) << lastOutput_;
    list = backends();
    EXPECT_EQ(list[0]["authorized"], "AUTHORIZED");
    EXPECT_EQ(list[0]["app_status"], "LIVE");
    fronts = frontends();
    EXPECT_EQ(fronts[0]["authorized"], "AUTHORIZED");
    EXPECT_EQ(fronts[0]["frontend_status"], "LIVE");
    EXPECT_EQ(fronts[0]["build_id"].get<std::string>().find("STAGING:"), std::string::npos);

    const auto live = call("GET", "/api/zandel_apps/live_apps").json()["Apps"];
    ASSERT_EQ(live.size(), 1u);
    // The comparison is of the whole object, so a further field in the public catalogue, such as
    // the source code, would fail the test.
    EXPECT_EQ(live[0], nlohmann::json({{"id", appId},
                                       {"name", "weather"},
                                       {"category", "Utilities"},
                                       {"author", "Ann"},
                                       {"description", "Weather lookups"}}));

    // The slash matters to the browser: relative links in the page resolve under /current/ only
    // when the address ends with it.
    const Answer redirect = call("GET", "/apps/weather/current");
    EXPECT_EQ(redirect.status, 308u);
    EXPECT_EQ(redirect.headers.at("location"), "/apps/weather/current/");
    const Answer page = call("GET", "/apps/weather/current/");
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.body, "<h1>Weather</h1>");
    EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");

    // Off line: out of the catalogue and no longer served; back on line again.
    const std::string ids = nlohmann::json({{"app_name", "weather"}, {"app_id", appId}}).dump();
    EXPECT_EQ(call("POST", "/api/zandel_apps/set_frontend_to_not_live", console(key_), ids).status,
              200u);
    EXPECT_EQ(frontends()[0]["frontend_status"], "NOT_LIVE");
    EXPECT_EQ(call("GET", "/api/zandel_apps/live_apps").json()["Apps"].size(), 0u);
    EXPECT_EQ(call("GET", "/apps/weather/current/").status, 404u);
    EXPECT_EQ(call("POST", "/api/zandel_apps/set_frontend_to_live", console(key_), ids).status,
              200u);
    // Going back on line needs no second review; the approval outlasts the switch.
    EXPECT_EQ(call("GET", "/apps/weather/current/").status, 200u);
}

TEST_F(DeveloperPlatformTest, HostedPagesNeverReachFilesOutsideTheFrontend) {
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    // The app has to be live here, or the paths would fail just because nothing is served.
    ASSERT_EQ(apps({"review", "weather", "approve"}), 0);
    for (const char* path :
         {"/apps/weather/current/../../zandel.sqlite3", "/apps/weather/current/%2e%2e/main.py",
          "/apps/weather/current/..%2f..%2fzandel.sqlite3", "/apps/weather/current/nothing.html",
          "/apps/../zandel.sqlite3", "/apps/Weather/current/", "/apps/weather/old/",
          "/apps/weather/currently/"}) {
        // The request is written out as text so that the dots and percent codes are sent just as
        // they stand. The list also holds a wrong case, a wrong version and a longer word that
        // merely begins with "current".
        const std::string answer =
            rawExchange(std::string("GET ") + path + " HTTP/1.1\r\nHost: " + hostName() +
                        "\r\nConnection: close\r\n\r\n");
        // An SQLite database file begins with the words "SQLite format", so finding them would
        // mean that the database had been served.
        EXPECT_EQ(answer.find("SQLite format"), std::string::npos) << path;
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), std::string::npos) << path;
    }
}

TEST_F(DeveloperPlatformTest, DenialReasonsAndMessagesReachTheDeveloper) {
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    // Status 2 marks a wrongly used command, while a refused submission gives 1. The app stays
    // open for review, as the next line denies it.
    EXPECT_EQ(apps({"review", "weather", "deny"}), 2) << "a denial needs a reason";
    ASSERT_EQ(apps({"review", "weather", "deny", "--reason", "Missing description."}), 0);
    const auto app = backends()[0];
    const std::string appId = app["app_id"];
    EXPECT_EQ(app["authorized"], "DENIED");
    const std::string buildId = frontends()[0]["build_id"];
    EXPECT_EQ(frontends()[0]["authorized"], "DENIED");

    const auto reason = [&](const char* path, const nlohmann::json& body) {
        return call("POST", path, console(key_), body.dump());
    };
    // A single denial stores its reason for both halves. The backend's is asked for by app_id and
    // the frontend's by build_id.
    EXPECT_EQ(reason("/api/zandel_apps/reason_for_backend_denial",
                     {{"app_id", appId}, {"app_name", "weather"}})
                  .json()["Reason"],
              "Missing description.");
    EXPECT_EQ(reason("/api/zandel_apps/reason_for_frontend_denial",
                     {{"build_id", buildId}, {"app_name", "weather"}})
                  .json()["Reason"],
              "Missing description.");
    EXPECT_EQ(reason("/api/zandel_apps/reason_for_frontend_denial",
                     {{"build_id", "other"}, {"app_name", "weather"}})
                  .status,
              404u);
    // A denied frontend cannot be taken live.
    EXPECT_EQ(call("POST", "/api/zandel_apps/set_frontend_to_live", console(key_),
                   nlohmann::json({{"app_name", "weather"}, {"app_id", appId}}).dump())
                  .status,
              409u);

    ASSERT_EQ(apps({"message", "weather", "Please add a description."}), 0);
    // A copy of the console headers with the sender's name added; the plain set serves the other
    // calls.
    Headers sender = console(key_);
    sender.emplace_back("from", "dev");
    EXPECT_EQ(call("POST", "/api/zandel_apps/send_reviewer_message", sender,
                   nlohmann::json({{"app_id", appId},
                                   {"app_name", "weather"},
                                   {"message", "Done.\nSee the new build."},
                                   {"timestamp", "12/15/2026, 09:05:01"}})
                       .dump())
                  .status,
              200u);
    const auto messages = call("POST", "/api/zandel_apps/get_communications", console(key_),
                               nlohmann::json({{"app_id", appId}}).dump())
                              .json()["Communications"];
    // Both directions share one conversation, oldest first: the reviewer's message came from the
    // command line, the developer's over HTTP with its line break kept.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["from"], "reviewer");
    EXPECT_EQ(messages[0]["message"], "Please add a description.");
    EXPECT_EQ(messages[1]["from"], "dev");
    EXPECT_EQ(messages[1]["message"], "Done.\nSee the new build.");
    ASSERT_EQ(apps({"list"}), 0);
    EXPECT_NE(lastOutput_.find("weather"), std::string::npos);
    EXPECT_NE(lastOutput_.find("DENIED"), std::string::npos);
    EXPECT_NE(lastOutput_.find("Done."), std::string::npos);
}

TEST_F(DeveloperPlatformTest, WithoutAnAuthorTheAppIsSignedWithTheDevelopersUsername) {
    ASSERT_EQ(apps({"submit", "--name", "plain", "--description", "d", "--source",
                    (files_ / "main.py").string()},
                   key_),
              0)
        << lastOutput_;
    // The name comes from the account here, since the command gives no author.
    EXPECT_EQ(backends()[0]["author"], "Ann");
    // An app without a frontend adds no entry to this list, not even an empty one.
    EXPECT_EQ(frontends(), nlohmann::json::array());
}

TEST_F(DeveloperPlatformTest, ADeveloperSeesAndChangesOnlyTheirOwnApps) {
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    const std::string appId = backends()[0]["app_id"];
    const std::string other = randomUuid();
    // The second key belongs to the same account, so what separates the two developers below is
    // the key and not the account.
    ASSERT_EQ(registerKey(other, account_).status, 200u);
    EXPECT_EQ(submitWeather(other), 1) << "the name belongs to another developer";

    EXPECT_EQ(
        call("GET", "/api/zandel_apps/get_developers_backends", console(other)).json()["Backends"],
        nlohmann::json::array());
    const std::string ids = nlohmann::json({{"app_name", "weather"}, {"app_id", appId}}).dump();
    struct Case {
        const char* path;
        Headers headers;
        std::string body;
        unsigned status;
    };
    // Another developer's app answers 404, just like one that does not exist. An unregistered key
    // gives 403 and a missing key header 401. A right id with a wrong name is 404, so both must
    // match, and a message of blanks alone is 400.
    const std::vector<Case> cases = {
        {"/api/zandel_apps/set_frontend_to_not_live", console(other), ids, 404},
        {"/api/zandel_apps/reason_for_backend_denial", console(other), ids, 404},
        {"/api/zandel_apps/get_communications", console(other), ids, 404},
        {"/api/zandel_apps/send_reviewer_message", console(other),
         nlohmann::json({{"app_id", appId}, {"app_name", "weather"}, {"message", "hi"}}).dump(),
         404},
        {"/api/zandel_apps/set_frontend_to_not_live", console(randomUuid()), ids, 403},
        {"/api/zandel_apps/set_frontend_to_not_live",
         {{"Content-Type", "application/json"}},
         ids,
         401},
        {"/api/zandel_apps/set_frontend_to_not_live", console(key_),
         nlohmann::json({{"app_name", "other"}, {"app_id", appId}}).dump(), 404},
        {"/api/zandel_apps/send_reviewer_message", console(key_),
         nlohmann::json({{"app_id", appId}, {"app_name", "weather"}, {"message", "  "}}).dump(),
         400},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(call("POST", one.path, one.headers, one.body).status, one.status)
            << one.path << " " << one.body;
    }
    EXPECT_EQ(
        call("GET", "/api/zandel_apps/get_developers_frontends", console(randomUuid())).status,
        403u);
}

TEST_F(DeveloperPlatformTest, DeletingTheAccountRemovesItsDeveloperAndApps) {
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    ASSERT_EQ(call("POST", "/api/delete_account", {{"fw", "yes"}, {"account-id", account_}}).status,
              200u);
    // After the deletion the key is treated like one that was never registered.
    EXPECT_EQ(call("GET", "/api/zandel_apps/get_developers_backends", console(key_)).status, 403u);
    ASSERT_EQ(apps({"list"}), 0);
    EXPECT_EQ(lastOutput_, "No apps submitted.\n");
}

TEST_F(DeveloperPlatformTest, DeletingTheAccountRemovesItsAppsFrontendFiles) {
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    const std::string otherAccount = createAccount("other@example.com");
    const std::string otherKey = randomUuid();
    ASSERT_EQ(registerKey(otherKey, otherAccount).status, 200u);
    ASSERT_EQ(apps({"submit", "--name", "clock", "--description", "Clock", "--source",
                    (files_ / "main.py").string(), "--frontend", (files_ / "site").string(),
                    "--category", "Utilities"},
                   otherKey),
              0)
        << lastOutput_;
    // The stored folder is relative to the data directory. The results are dereferenced unchecked,
    // so this works only for a stored app that has a frontend.
    const auto folderOf = [this](const std::string& name) {
        return dataDir_.path() / services_->developers->findByName(name)->frontend->folder;
    };
    // Both folders are looked up before the deletion, because afterwards the record of "weather"
    // is gone and its path could not be found.
    const auto deletedFolder = folderOf("weather");
    const auto keptFolder = folderOf("clock");
    // Without this check, a wrong path would make the later test for absence pass for the wrong
    // reason.
    ASSERT_TRUE(std::filesystem::exists(deletedFolder / "index.html"));

    ASSERT_EQ(call("POST", "/api/delete_account", {{"fw", "yes"}, {"account-id", account_}}).status,
              200u);
    EXPECT_FALSE(std::filesystem::exists(deletedFolder));
    // The folder above the build goes too, so no empty app folder is left behind.
    EXPECT_FALSE(std::filesystem::exists(deletedFolder.parent_path())) << "the app's folder stayed";
    EXPECT_TRUE(std::filesystem::exists(keptFolder / "index.html")) << "another account's app";
}

TEST_F(DeveloperPlatformTest, HostedPagesRunSandboxedAndTheirModuleScriptsLoad) {
    // Written before the submission, so that the script is part of the submitted frontend.
    std::ofstream(files_ / "site" / "app.js") << "export const answer = 42;";
    ASSERT_EQ(submitWeather(key_), 0) << lastOutput_;
    ASSERT_EQ(apps({"review", "weather", "approve"}), 0);
    // The list has no allow-same-origin, so the browser gives the page an opaque origin and it
    // cannot act as a page of the service.
    const std::string sandbox = "sandbox allow-scripts allow-forms allow-popups";
    // A module script is fetched with the Origin of the page that loads it: the
    // service's own origin for a page opened there, "null" for a sandboxed page.
    for (const std::string& origin : {"http://" + hostName(), std::string("null")}) {
        const Answer script = call("GET", "/apps/weather/current/app.js", {{"Origin", origin}});
        EXPECT_EQ(script.status, 200u) << origin << " " << script.body;
        EXPECT_EQ(script.body, "export const answer = 42;") << origin;
        // Module scripts are fetched under CORS rules, and a sandboxed page sends the origin
        // "null". Without this header the browser would refuse to run the script although the
        // status is 200.
        EXPECT_EQ(script.header("access-control-allow-origin"), "*") << origin;
    }
    const Answer page = call("GET", "/apps/weather/current/");
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.header("content-security-policy"), sandbox);
    EXPECT_EQ(call("GET", "/apps/weather/current/app.js").header("content-security-policy"),
              sandbox);
    // The service's own routes still refuse a page of another origin.
    const Answer api = call("GET", "/api/zandel_apps/live_apps", {{"Origin", "null"}});
    // The wildcard is limited to hosted files. If it spread to the API routes, a hosted page could
    // read their answers.
    EXPECT_EQ(api.status, 403u);
}

} // namespace
} // namespace zandel::service::testing
