#include "pg_scratch.h"

#include "store/pg_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace zandel::service::testing {

namespace {

// The server URL with its database part replaced by `database`.
std::string withDatabase(const std::string& serverUrl, const std::string& database) {
    const std::size_t hostStart = serverUrl.find("://");
    const std::size_t slash =
        serverUrl.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
    const std::size_t query = serverUrl.find('?');
    const std::string base = serverUrl.substr(0, slash == std::string::npos ? query : slash);
    const std::string options = query == std::string::npos ? "" : serverUrl.substr(query);
    return base + "/" + database + options;
}

// Database names are identifiers and take no bound parameters; ours are made of
// digits, lower-case letters and underscores only.
void runOnServer(const std::string& sql) {
    PgConnection connection(testDatabaseServerUrl(), "the test server");
    connection.execute(sql);
}

} // namespace

std::string testDatabaseServerUrl() {
    const char* url = std::getenv("ZANDEL_TEST_DATABASE_URL");
    return url != nullptr ? url : "";
}

ScratchPgDatabase::ScratchPgDatabase() {
    static std::atomic<int> counter{0};
    name_ = "zt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    runOnServer("CREATE DATABASE " + name_);
    url_ = withDatabase(testDatabaseServerUrl(), name_);
}

ScratchPgDatabase::~ScratchPgDatabase() {
    try {
        // FORCE ends sessions a test left open (a pool still closing).
        runOnServer("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // A leftover database goes with the throwaway cluster.
    }
}

} // namespace zandel::service::testing
