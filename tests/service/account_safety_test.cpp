// Accounts under a hostile world: an address is an account's only once its reader
// typed the mailed code, sign-ups cannot be wiped or flooded, and wrong guesses
// (codes, passwords) are bounded without letting a stranger lock the owner out.
#include "core/secrets.h"
#include "service_fixture.h"

#include <functional>
#include <future>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

constexpr std::int64_t kHour = 60LL * 60 * 1000;

class AccountSafety : public ServiceFixture {
protected:
    void adjust(Config& config) override { config.trustedProxies = {"127.0.0.1"}; }

    // Headers as sent through the trusted proxy for the client `from`.
    static Headers via(const std::string& from, Headers headers) {
        headers.emplace_back("X-Forwarded-For", from);
        return headers;
    }

    // On success the answer's Message holds the new account's identifier, which confirmSignUp
    // needs along with the mailed code.
    Answer signUp(const std::string& email, const std::string& from = "198.51.100.1") {
        return call("POST", "/api/csu",
                    via(from, {{"n-un", "Ann"}, {"n-pw", "password123"}, {"n-em", email}}));
    }

    Answer confirmSignUp(const std::string& accountId, const std::string& code,
                         const std::string& from = "198.51.100.1") {
        return call("POST", "/api/csu2", via(from, {{"account-id", accountId}, {"uic", code}}));
    }

    Answer login(const std::string& email, const std::string& password, const std::string& from) {
        return call("POST", "/api/login", via(from, {{"un", email}, {"pw", password}}));
    }

    // A six-digit code that is not `code`.
    static std::string wrongCode(const std::string& code) {
        // The second value covers the one case where the real code is 000000 and would otherwise
        // be sent as the wrong one.
        return code == "000000" ? "000001" : "000000";
    }
};

} // namespace

TEST_F(AccountSafety, AnAddressChangesOnlyWithTheCodeMailedToIt) {
    const std::string eve = createAccount("eve@example.com");
    const Answer asked = call("POST", "/api/confirm_email", {{"to-email", "ann@example.com"}});
    ASSERT_EQ(asked.status, 200u) << asked.body;
    const std::string mailed = mailer_->lastCodeFor("ann@example.com");
    ASSERT_EQ(mailed.size(), 6u);
    EXPECT_EQ(asked.body.find(mailed), std::string::npos) << "the answer gave the code away";
    ASSERT_TRUE(asked.json().is_object());

    const auto changeTo = [&](const Headers& extra) {
        Headers headers = {{"account-id", eve}, {"new-email", "ann@example.com"}};
        headers.insert(headers.end(), extra.begin(), extra.end());
        return call("POST", "/api/update_email", headers);
    };
    const Answer withoutCode = changeTo({});
    EXPECT_EQ(withoutCode.status, 403u) << "a pending code alone let the address change";
    const Answer wrong = changeTo({{"email-code", wrongCode(mailed)}});
    EXPECT_EQ(wrong.status, 403u);
    // value() gives 0 when the field is absent, so a missing ErrorCode shows up as a failed
    // comparison.
    EXPECT_EQ(wrong.json().value("ErrorCode", 0), 49) << wrong.body;
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", eve}}).json()["UserInfo"]["Email"],
              "eve@example.com");

    // The owner can still sign up with the address.
    const Answer owner = signUp("ann@example.com");
    // A pending code does not reserve the address. The sign-up mails a code of its own, which
    // lastCodeFor returns from now on.
    ASSERT_EQ(owner.status, 200u) << owner.body;
    EXPECT_EQ(
        confirmSignUp(owner.json()["Message"], mailer_->lastCodeFor("ann@example.com")).status,
        200u);
}

TEST_F(AccountSafety, AnEmailCodeWorksForTheAccountThatAskedAndForFiveTriesOnly) {
    const std::string ann = createAccount("ann@example.com");
    const std::string bob = createAccount("bob@example.com");
    ASSERT_EQ(call("POST", "/api/confirm_email",
                   {{"account-id", ann}, {"to-email", "ann.new@example.com"}})
                  .status,
              200u);
    const std::string code = mailer_->lastCodeFor("ann.new@example.com");
    // Ann sent her account-id when she asked, which binds the code to her account. Bob's refused
    // try does not spend it, since Ann's own try with the same code succeeds next.
    const Answer byBob =
        call("POST", "/api/update_email",
             {{"account-id", bob}, {"new-email", "ann.new@example.com"}, {"email-code", code}});
    EXPECT_EQ(byBob.status, 403u) << "another account used a code bound to Ann's";

    const Headers annTyping = {{"account-id", ann}, {"new-email", "ann.new@example.com"}};
    auto typed = [&](const std::string& value) {
        Headers headers = annTyping;
        headers.emplace_back("email-code", value);
        return call("POST", "/api/update_email", headers).status;
    };
    EXPECT_EQ(typed(code), 200u);
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", ann}}).json()["UserInfo"]["Email"],
              "ann.new@example.com");
    EXPECT_EQ(typed(code), 403u) << "a used code worked twice";

    // A fresh code (without account-id, as a page of the plain protocol asks): five
    // wrong tries spend it.
    ASSERT_EQ(call("POST", "/api/confirm_email", {{"to-email", "ann.third@example.com"}}).status,
              200u);
    const std::string third = mailer_->lastCodeFor("ann.third@example.com");
    for (int i = 0; i < 5; ++i) {
        Headers headers = {{"account-id", ann},
                           {"new-email", "ann.third@example.com"},
                           {"email-code", wrongCode(third)}};
        EXPECT_EQ(call("POST", "/api/update_email", headers).status, 403u);
    }
    // The right code now gets the same 403 as the wrong ones did, so the status does not tell a
    // spent code from a wrong one.
    EXPECT_EQ(
        call("POST", "/api/update_email",
             {{"account-id", ann}, {"new-email", "ann.third@example.com"}, {"email-code", third}})
            .status,
        403u)
        << "the right code worked after five wrong ones";
}

TEST_F(AccountSafety, ASecondSignUpLeavesTheFirstOneConfirmable) {
    const Answer first = signUp("ann@example.com", "198.51.100.1");
    ASSERT_EQ(first.status, 200u);
    // Read before the second sign-up, because lastCodeFor gives the newest code for the address
    // and another is about to be mailed.
    const std::string firstCode = mailer_->lastCodeFor("ann@example.com");
    const Answer second = signUp("ann@example.com", "203.0.113.9");
    ASSERT_EQ(second.status, 200u);
    EXPECT_EQ(confirmSignUp(first.json()["Message"], firstCode).status, 200u)
        << "the second sign-up wiped the first";
    // This code is the right one for the second sign-up, but confirming the first has taken the
    // address.
    EXPECT_EQ(confirmSignUp(second.json()["Message"], mailer_->lastCodeFor("ann@example.com"),
                            "203.0.113.9")
                  .status,
              403u)
        << "the other sign-up for a taken address stayed valid";
}

TEST_F(AccountSafety, SignUpMailsAreLimitedPerAddressAndPerClient) {
    struct Case {
        const char* name;
        std::function<std::string(int)> address;
        std::function<std::string(int)> client;
    };
    // Each row fixes one side and varies the other: a new client each time for one address, then a
    // new address each time for one client. The refusal can then come only from the limit on the
    // fixed side.
    const std::vector<Case> cases = {
        {"one address from many clients", [](int) { return std::string("ann@example.com"); },
         [](int i) { return "198.51.100." + std::to_string(i + 1); }},
        {"many addresses from one client",
         [](int i) { return "user" + std::to_string(i) + "@example.org"; },
         [](int) { return std::string("203.0.113.7"); }},
    };
    for (const Case& test : cases) {
        const std::size_t mailsBefore = mailer_->sent().size();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(signUp(test.address(i), test.client(i)).status, 200u)
                << test.name << " " << i;
        }
        const Answer sixth = signUp(test.address(5), test.client(5));
        EXPECT_EQ(sixth.status, 429u) << test.name;
        EXPECT_FALSE(sixth.header("retry-after").empty()) << test.name;
        // The sixth sign-up is refused without a mail. The count runs on through both cases, so it
        // is compared with the case's own start.
        EXPECT_EQ(mailer_->sent().size(), mailsBefore + 5) << test.name;
        clock_->advanceMillis(kHour);
        EXPECT_EQ(signUp(test.address(5), test.client(5)).status, 200u)
            << test.name << ": still refused an hour later";
        // A second hour also clears the sign-up just made, so the next case starts with nothing
        // counted.
        clock_->advanceMillis(kHour);
    }
}

TEST_F(AccountSafety, CodeGuessesAreBoundedPerAddressAcrossSignUps) {
    // Each sign-up has five tries; new sign-ups for the address add none past ten.
    std::string id;
    std::string code;
    // The first two sign-ups take five wrong guesses each, which makes ten for the address. The
    // third takes none, so its own five tries are untouched when its right code is refused below.
    // Three mails also stay under the limit of five.
    for (int signUps = 0; signUps < 3; ++signUps) {
        const Answer created = signUp("ann@example.com", "198.51.100." + std::to_string(signUps));
        ASSERT_EQ(created.status, 200u) << created.body;
        id = created.json()["Message"];
        code = mailer_->lastCodeFor("ann@example.com");
        for (int guess = 0; guess < 5 && signUps < 2; ++guess) {
            // Spreading the ten guesses over five clients leaves two for each, so the count that
            // fills up is the one for the address.
            confirmSignUp(id, wrongCode(code), "198.51.100." + std::to_string(guess));
        }
    }
    const Answer right = confirmSignUp(id, code);
    EXPECT_EQ(right.status, 429u) << "a third sign-up gave more guesses: " << right.body;
    clock_->advanceMillis(kHour);
    const Answer later = signUp("ann@example.com", "192.0.2.1");
    ASSERT_EQ(later.status, 200u);
    EXPECT_EQ(
        confirmSignUp(later.json()["Message"], mailer_->lastCodeFor("ann@example.com")).status,
        200u);
}

TEST_F(AccountSafety, UnconfirmedSignUpsArePurgedAfterADay) {
    const std::string stale = signUp("old@example.com").json()["Message"];
    clock_->advanceMillis(25 * kHour);
    // This sign-up is the one request made after the clock moves on 25 hours, and the old account
    // is gone once it has been answered.
    ASSERT_EQ(signUp("new@example.com").status, 200u);
    EXPECT_FALSE(services_->accounts->findById(stale)) << "a day-old sign-up was kept";
}

TEST_F(AccountSafety, WrongPasswordsSlowTheGuesserWithGrowingWaitsButNotTheOwner) {
    createAccount("ann@example.com");
    const std::string stranger = "203.0.113.66";
    for (int i = 0; i < 5; ++i) {
        // Five wrong passwords are answered without a wait; the fifth starts the first wait, of
        // one second.
        EXPECT_EQ(login("ann@example.com", "wrong-password", stranger).status, 401u);
    }
    // Past the free tries the wait doubles: 1 s, 2 s, 4 s …
    for (const std::int64_t wait : {1000, 2000, 4000, 8000, 16000}) {
        // Even the right password is refused while a wait runs, so the answer does not show
        // whether a guess was right. A refused try does not lengthen the wait: once exactly that
        // time has passed, the next login is checked again, and its failure starts a wait twice as
        // long.
        const Answer early = login("ann@example.com", "password123", stranger);
        EXPECT_EQ(early.status, 429u) << "no wait of " << wait << " ms";
        EXPECT_EQ(early.header("retry-after"), std::to_string(wait / 1000));
        clock_->advanceMillis(wait);
        EXPECT_EQ(login("ann@example.com", "wrong-password", stranger).status, 401u);
    }
    // The stranger's latest wait has only just begun here, so a success from another client shows
    // that waits are not kept by address alone.
    EXPECT_EQ(login("ann@example.com", "password123", "198.51.100.20").status, 200u)
        << "the stranger's guesses locked the owner out";
}

TEST_F(AccountSafety, ExistenceAnswersAreLimitedPerClient) {
    createAccount("ann@example.com");
    const std::string prober = "203.0.113.99";
    for (int i = 0; i < 20; ++i) {
        // Both calls reveal with a 409 that an address is taken, so they draw on one shared count:
        // ten of each make the 20. Ten sign-ups would also exceed the limit of five mails, so
        // those answered with 409 do not count towards it.
        const bool viaSignUp = i % 2 == 0;
        const Answer taken = viaSignUp ? signUp("ann@example.com", prober)
                                       : call("POST", "/api/confirm_email",
                                              via(prober, {{"to-email", "ann@example.com"}}));
        ASSERT_EQ(taken.status, 409u) << i;
    }
    EXPECT_EQ(signUp("ann@example.com", prober).status, 429u);
    EXPECT_EQ(
        call("POST", "/api/confirm_email", via(prober, {{"to-email", "ann@example.com"}})).status,
        429u);
    // Random account identifiers at csu2 count for the client, not per identifier.
    for (int i = 0; i < 3; ++i) {
        // The client is already over its limit, and a new identifier each time does not give it a
        // fresh count.
        EXPECT_EQ(confirmSignUp(randomIdentifier(), "123456", prober).status, 429u);
    }
    EXPECT_EQ(signUp("ann@example.com", "198.51.100.5").status, 409u) << "another client";
}

// If a limiter kept an entry per identifier, made-up identifiers could grow it without end. Here
// 300 of them from one client leave at most two entries in each limiter.
TEST_F(AccountSafety, AFloodOfUnknownSignUpIdentifiersLeavesTheLimiterSmall) {
    const Answer real = signUp("ann@example.com", "198.51.100.1");
    for (int i = 0; i < 300; ++i) {
        confirmSignUp(randomIdentifier(), "123456", "203.0.113.50");
    }
    EXPECT_LE(services_->probes->size(), 2u);
    EXPECT_LE(services_->codeAttempts->size(), 2u);
    EXPECT_EQ(confirmSignUp(real.json()["Message"], mailer_->lastCodeFor("ann@example.com")).status,
              200u);
}

namespace {

// Keeps hashing fully occupied, so that further jobs are refused. A test calls fillThePool(), then
// sets released_ and calls release(). release() waits for the job that fillThePool() queued, so
// without that call it would never return.
class BusyHashing : public AccountSafety {
protected:
    void adjust(Config& config) override {
        AccountSafety::adjust(config);
        config.workerThreads = 8;
        config.hashThreads = 1;
        config.hashQueue = 1;
    }
    // Occupies the one hashing thread and the one queue place until release().
    void fillThePool() {
        std::promise<void> started;
        ASSERT_TRUE(services_->hashes->post([this, &started] {
            started.set_value();
            gate_.wait();
        }));
        // Once the first job has started it no longer takes up the queue, so the second job finds
        // the one place free.
        started.get_future().wait();
        ASSERT_TRUE(services_->hashes->post([this] { queueEmptied_.set_value(); }));
    }
    // Lets the pool go and waits until its queue is empty again.
    void release() {
        opened_.set_value();
        queueEmptied_.get_future().wait();
    }
    // This also runs when an ASSERT has ended the test early. The gate must open before the base
    // TearDown, or the hashing thread would stay blocked in its job. The flag keeps opened_ from
    // being set twice, which would throw std::future_error.
    void TearDown() override {
        if (!released_) {
            released_ = true;
            opened_.set_value();
        }
        AccountSafety::TearDown();
    }
    std::promise<void> opened_;
    std::promise<void> queueEmptied_;
    // Initialised from opened_, so it must be declared after it.
    std::shared_future<void> gate_ = opened_.get_future().share();
    bool released_ = false;
};

} // namespace

TEST_F(BusyHashing, LoginsThatNeedAHashAnswer503WhenThePoolIsFull) {
    createAccount("ann@example.com");
    ASSERT_TRUE(services_->accounts->createVerified(
        {"google-only", "G", "g@example.com", "", std::string("sub-1"), true, 0}));
    // Ann's account has to exist by now: signing up needs a hash too, and is answered with 503
    // from here on.
    fillThePool();
    // Unknown and Google-only addresses cost a hash like any other, so they wait too.
    for (const char* email : {"ann@example.com", "nobody@example.com", "g@example.com"}) {
        const Answer answer = login(email, "password123", "198.51.100.1");
        EXPECT_EQ(answer.status, 503u) << email << ": " << answer.body;
        EXPECT_EQ(answer.json().value("Message", ""),
                  "The service is busy. Try again in a moment.");
    }
    EXPECT_EQ(signUp("new@example.com").status, 503u);
    EXPECT_EQ(call("GET", "/api/test67").status, 200u) << "a cheap request waited on hashing";
    // Set by the test because release() does not do it; TearDown would otherwise open the gate a
    // second time.
    released_ = true;
    release();
    EXPECT_EQ(login("ann@example.com", "password123", "198.51.100.1").status, 200u);
}
