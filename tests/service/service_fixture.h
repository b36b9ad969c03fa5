#pragma once
// A real zandel-service on a free loopback port with its own temporary data
// folder, a clock the test moves, and a mailer that keeps what was sent.
#include "core/clock.h"
#include "http/router.h"
#include "http/server.h"
#include "mail/mailer.h"
#include "pg_scratch.h"
#include "services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zandel::service::testing {

// The first line of a raw HTTP answer ("HTTP/1.1 200 OK").
inline std::string statusLine(const std::string& raw) {
    return raw.substr(0, raw.find("\r\n"));
}

// true when the tests run on PostgreSQL (ZANDEL_TEST_DATABASE_URL is set): every
// ServiceFixture test then gets a fresh database of its own on that server.
inline bool testsUsePostgres() {
    return !testDatabaseServerUrl().empty();
}

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class CapturingMailer final : public Mailer {
public:
    bool send(const MailMessage& message) override;
    std::vector<MailMessage> sent() const;
    // The six digits in the newest message to `to`, or "" when none.
    std::string lastCodeFor(const std::string& to) const;

private:
    mutable std::mutex mutex_;
    std::vector<MailMessage> sent_;
};

struct Answer {
    unsigned status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    nlohmann::json json() const;
    // The header's value, or "" when it is missing.
    std::string header(const std::string& lowerName) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// Tests adjust the configuration (limits, timeouts) before the server starts.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void adjust(Config&) {}
    // Extra routes for a test, added before the server starts.
    virtual void addRoutes(Router&) {}

    // One request on a fresh connection.
    Answer call(const std::string& method, const std::string& path, const Headers& headers = {},
                const std::string& body = "");

    // Sends raw bytes and returns everything the server answers until it closes
    // the connection (or `waitSeconds` pass).
    std::string rawExchange(const std::string& bytes, double waitSeconds = 3.0);

    // The Host a client of this service sends: "127.0.0.1:<port>".
    std::string hostName() const { return "127.0.0.1:" + std::to_string(port_); }

    // Signs up and confirms an account; returns its identifier.
    std::string createAccount(const std::string& email, const std::string& password = "password123",
                              const std::string& username = "Ann");

    TempDir dataDir_;
    std::unique_ptr<ScratchPgDatabase> pgDatabase_; // when testsUsePostgres()
    ManualClock* clock_ = nullptr;                  // owned by services_
    CapturingMailer* mailer_ = nullptr;             // owned by services_
    std::unique_ptr<Services> services_;
    Router router_;
    std::unique_ptr<Server> server_;
    std::uint16_t port_ = 0;
};

} // namespace zandel::service::testing
