#pragma once
// A fresh PostgreSQL database for one test, made on the server named by
// ZANDEL_TEST_DATABASE_URL (scripts/with_postgres.sh sets it) and dropped at the end.
#include <string>

namespace zandel::service::testing {

// The server the PostgreSQL runs of the tests use; "" when none was given.
std::string testDatabaseServerUrl();

class ScratchPgDatabase {
public:
    // Creates zt_<pid>_<counter> on the test server.
    ScratchPgDatabase();
    ~ScratchPgDatabase();
    ScratchPgDatabase(const ScratchPgDatabase&) = delete;
    ScratchPgDatabase& operator=(const ScratchPgDatabase&) = delete;

    // postgresql://…/zt_<pid>_<counter>
    const std::string& url() const { return url_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string url_;
};

} // namespace zandel::service::testing
