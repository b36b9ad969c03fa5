// Google sign-in: the ID token's claims, and the whole exchange against a fake
// token endpoint started by the test.
#include "accounts/google_sign_in.h"
#include "core/secrets.h"
#include "service_fixture.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sodium.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

// The token tests pass this in as the current time and count exp from it, so their results do not
// depend on the machine's clock.
constexpr std::int64_t kNow = 1797422400; // seconds
const std::string kClient = "client-1.apps.googleusercontent.com";

std::string base64Url(const std::string& bytes) {
    // ENCODED_LEN counts the terminating zero that sodium_bin2base64 writes. One input byte gives
    // 3: two characters, no padding, and the zero.
    std::string out(
        sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // Drops that zero; left in, it would sit inside the token just before a dot.
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The third segment is the same text whatever the claims, so when two tokens are judged
// differently, the claims are the cause.
std::string idToken(const nlohmann::json& claims) {
    return base64Url(R"({"alg":"RS256"})") + "." + base64Url(claims.dump()) + ".c2lnbmF0dXJl";
}

// The address has capitals on purpose: the tests expect it back in lower case.
nlohmann::json goodClaims() {
    return {{"iss", "https://accounts.google.com"},
            {"aud", kClient},
            {"sub", "1234567890"},
            {"email", "Ann@Example.com"},
            {"email_verified", true},
            {"name", "Ann Example"},
            {"exp", kNow + 3600}};
}

// Answers every POST with {"id_token": token} and keeps the last form it got.
class FakeTokenEndpoint {
public:
    // Port 0 lets the system choose a free port. The acceptor is bound and listening once it is
    // constructed, so url() can be handed out at once.
    explicit FakeTokenEndpoint(std::string token)
        : token_(std::move(token)),
          acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        // Started in the body, not in the initialiser list: stopping_, mutex_ and form_ are
        // declared after thread_ and would not exist yet when serve() used them.
        thread_ = std::thread([this] { serve(); });
    }
    // serve() blocks in accept, so setting the flag is not enough to end it. The flag goes first,
    // then a connection wakes the accept, and the join keeps the members alive until the thread
    // has left them.
    ~FakeTokenEndpoint() {
        stopping_ = true;
        boost::system::error_code ignored;
        boost::asio::ip::tcp::socket waker(io_);
        waker.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/token";
    }
    // Returns a copy under the lock, because the serving thread may replace the form meanwhile.
    // Empty before the first request.
    std::string lastForm() {
        std::lock_guard lock(mutex_);
        return form_;
    }

private:
    // Takes one connection at a time and answers one request on it; the socket closes at the end
    // of each pass.
    void serve() {
        namespace http = boost::beast::http;
        while (!stopping_) {
            boost::asio::ip::tcp::socket socket(io_);
            boost::system::error_code error;
            acceptor_.accept(socket, error);
            // The flag is checked again here because the destructor's waking connection sends
            // nothing and stays open until the join returns. Reading from it would block both
            // threads for good.
            if (error || stopping_) {
                return;
            }
            boost::beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request, error);
            {
                // Stored before the answer is written, so a test that has its sign-in result is
                // sure to see the form that led to it.
                std::lock_guard lock(mutex_);
                form_ = request.body();
            }
            http::response<http::string_body> response(http::status::ok, 11);
            response.set(http::field::content_type, "application/json");
            response.body() = nlohmann::json{{"id_token", token_}}.dump();
            // Sets Content-Length, which tells the client where the body ends.
            response.prepare_payload();
            http::write(socket, response, error);
        }
    }

    std::string token_;
    // Never run: the calls here are blocking and need it just to create sockets. It must stay
    // declared before the acceptor that uses it.
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::string form_;
};

} // namespace

TEST(GoogleIdToken, OnlyAFreshTokenForThisClientWithAVerifiedEmailCounts) {
    initialiseSecrets();
    const auto identity = identityFromIdToken(idToken(goodClaims()), kClient, kNow);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->subject, "1234567890");
    EXPECT_EQ(identity->email, "ann@example.com");
    EXPECT_EQ(identity->name, "Ann Example");

    // Each entry spoils one claim of an otherwise good token, so the refusal can be put down to
    // that claim. With exp equal to kNow the token is already too old: it must expire later than
    // now.
    const std::vector<std::pair<const char*, nlohmann::json>> refused = {
        {"aud", "another-client"},
        {"iss", "https://evil.example"},
        {"exp", kNow},
        {"email_verified", false},
        {"sub", ""},
    };
    for (const auto& [member, value] : refused) {
        nlohmann::json claims = goodClaims();
        claims[member] = value;
        EXPECT_FALSE(identityFromIdToken(idToken(claims), kClient, kNow)) << member;
    }
    // The first text has no segments to split; the second has three, but its middle one is not
    // Base64.
    EXPECT_FALSE(identityFromIdToken("not-a-token", kClient, kNow));
    EXPECT_FALSE(identityFromIdToken("a.%%%.c", kClient, kNow));
}

namespace {

class GoogleSignIn : public ServiceFixture {
protected:
    // The endpoint has to be started here, since its port is known once it listens and must go
    // into the configuration.
    void adjust(Config& config) override {
        nlohmann::json claims = goodClaims();
        claims["exp"] = 1797422400LL + 3600; // the fixture clock's time plus an hour
        endpoint_ = std::make_unique<FakeTokenEndpoint>(idToken(claims));
        config.googleClientId = kClient;
        config.googleClientSecret = "test-secret";
        config.googleTokenUrl = endpoint_->url();
    }
    std::unique_ptr<FakeTokenEndpoint> endpoint_;
};

} // namespace

// The first sign-in finds the account by address, the second by subject. The endpoint ignores the
// code it gets, so "x" serves as well. The slash in the first code must reach the form as %2F.
TEST_F(GoogleSignIn, ExchangesTheCodeAndLinksTheAccountByItsVerifiedEmail) {
    const std::string existing = createAccount("ann@example.com");
    const Answer answer = call("POST", "/api/login_with_google2",
                               {{"Content-Type", "application/json"}, {"fw", "yes"}, {"sm", "web"}},
                               R"({"google_auth_code":"4/code-from-google"})");
    ASSERT_EQ(answer.status, 200u) << answer.body;
    EXPECT_EQ(answer.json()["AccountID"], existing);
    EXPECT_EQ(answer.json()["Email"], "ann@example.com");
    const std::string form = endpoint_->lastForm();
    EXPECT_NE(form.find("code=4%2Fcode-from-google"), std::string::npos) << form;
    EXPECT_NE(form.find("client_secret=test-secret"), std::string::npos);
    EXPECT_NE(form.find("grant_type=authorization_code"), std::string::npos);
    // Signing in again finds the same account through the linked Google subject.
    EXPECT_EQ(call("POST", "/api/login_with_google2", {}, R"({"google_auth_code":"x"})")
                  .json()["AccountID"],
              existing);
}

TEST_F(GoogleSignIn, CreatesAnAccountForANewGoogleUser) {
    const Answer answer =
        call("POST", "/api/login_with_google2", {}, R"({"google_auth_code":"4/new"})");
    ASSERT_EQ(answer.status, 200u) << answer.body;
    const std::string id = answer.json()["AccountID"];
    EXPECT_EQ(answer.json()["Username"], "Ann Example");
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", id}}).status, 200u);
}

TEST_F(GoogleSignIn, AnAddressTakenWithoutItsCodeNeverReceivesTheOwnersGoogleSignIn) {
    // The attacker asks for a code to the owner's address and tries to put the
    // address on their own account with whatever the answer revealed.
    const std::string attacker = createAccount("eve@example.com");
    const Answer asked = call("POST", "/api/confirm_email", {{"to-email", "ann@example.com"}});
    ASSERT_EQ(asked.status, 200u);
    Headers change = {{"account-id", attacker}, {"new-email", "ann@example.com"}};
    if (asked.json().contains("Code")) {
        const nlohmann::json code = asked.json()["Code"];
        // A code may be a JSON string or a number; dump() on a string would add quotes to the
        // header value.
        change.emplace_back("email-code", code.is_string() ? code.get<std::string>() : code.dump());
    }
    // The answer is not checked: what counts is which account the later Google sign-in reaches.
    call("POST", "/api/update_email", change);

    const Answer owner = call("POST", "/api/login_with_google2", {}, R"({"google_auth_code":"x"})");
    ASSERT_EQ(owner.status, 200u) << owner.body;
    EXPECT_NE(owner.json()["AccountID"], attacker)
        << "the owner signed in to the attacker's account";
}

// The sign-in must stop with 409 and change nothing: the subject stays unlinked, the address stays
// with its holder, and the answer does not give away the holder's identifier.
TEST_F(GoogleSignIn, AnAccountWhoseAddressIsUnprovenIsNeitherLinkedNorDuplicated) {
    const std::string holder = createAccount("eve@example.com");
    // An address set without proof (as data from before proofs were kept).
    ASSERT_TRUE(services_->accounts->updateEmail(holder, "ann@example.com", /*proven=*/false));
    const Answer answer =
        call("POST", "/api/login_with_google2", {}, R"({"google_auth_code":"x"})");
    EXPECT_EQ(answer.status, 409u) << answer.body;
    EXPECT_EQ(answer.body.find(holder), std::string::npos);
    EXPECT_FALSE(services_->accounts->findByGoogleSubject("1234567890"));
    EXPECT_EQ(services_->accounts->findVerifiedByEmail("ann@example.com")->id, holder);
}
