// Each request's contract: headers in, status and members out; then the flows
// that span several requests.
#include "service_fixture.h"

#include <regex>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

// One row of the contract table: the request to send and what its answer must hold. An empty
// member list still requires a JSON object as the body.
struct ContractCase {
    const char* name;
    const char* method;
    const char* path;
    Headers headers; // "$ACCOUNT" stands for a confirmed account's identifier
    std::string body;
    unsigned status;
    std::vector<std::string> members; // top-level members the answer must have
};

// Changes nothing in the fixture's configuration, so Google sign-in has no client secret here and
// the table expects 503 for it.
class Handlers : public ServiceFixture {};

const std::string kJson = "application/json";

} // namespace

// The rows run from top to bottom against one account and one set of services, so what a row
// changes stays changed for the rows below it. After "username" the account is called Annie, and
// after "save" it owns a document. A new row should not count on the account being untouched.
TEST_F(Handlers, EachRequestAnswersWithTheStatusAndMembersThePagesRead) {
    const std::string account = createAccount("ann@example.com");
    // Some pairs of rows fix distinctions that are easy to lose. A missing account-id is 401 on
    // /api/user but 400 on the account lookup. A wrong password and an unknown email both give
    // 401. A name of blanks counts as empty. Google without a code gives 400 although the secret
    // is missing too, so the body is checked before the configuration. A known path with the wrong
    // method is 405, not 404.
    const std::vector<ContractCase> cases = {
        {"warm-up", "GET", "/api/test67", {}, "", 200, {}},
        {"account lookup",
         "GET",
         "/api/does_account_id_exist",
         {{"fw", "yes"}, {"account-id", "$ACCOUNT"}},
         "",
         200,
         {"AccountID", "Username", "Email"}},
        {"unknown account lookup",
         "GET",
         "/api/does_account_id_exist",
         {{"fw", "yes"}, {"account-id", "nobody"}},
         "",
         404,
         {"Message"}},
        {"lookup without header",
         "GET",
         "/api/does_account_id_exist",
         {{"fw", "yes"}},
         "",
         400,
         {}},
        {"login",
         "POST",
         "/api/login",
         {{"Content-Type", kJson},
          {"fw", "yes"},
          {"sm", "web"},
          {"un", "Ann@Example.com"},
          {"pw", "password123"}},
         "",
         200,
         {"AccountID", "Username", "Email"}},
        {"login with a wrong password",
         "POST",
         "/api/login",
         {{"un", "ann@example.com"}, {"pw", "password124"}},
         "",
         401,
         {"Message"}},
        {"login of an unknown email",
         "POST",
         "/api/login",
         {{"un", "bob@example.com"}, {"pw", "password123"}},
         "",
         401,
         {"Message"}},
        {"user record",
         "GET",
         "/api/user",
         {{"fw", "yes"}, {"account-id", "$ACCOUNT"}},
         "",
         200,
         {"UserInfo"}},
        {"user without account-id", "GET", "/api/user", {{"fw", "yes"}}, "", 401, {"Message"}},
        {"user of an unknown account", "GET", "/api/user", {{"account-id", "x"}}, "", 404, {}},
        {"picture",
         "GET",
         "/api/get_user_pfp",
         {{"Content-Type", kJson}, {"fm", "yes"}, {"account-id", "$ACCOUNT"}},
         "",
         200,
         {"PFP"}},
        {"credit usage",
         "GET",
         "/api/get_credit_usage_history",
         {{"account-id", "$ACCOUNT"}},
         "",
         200,
         {"CurrentWeek", "CreditUsageHistory"}},
        {"username",
         "POST",
         "/api/update_username",
         {{"account-id", "$ACCOUNT"}, {"new-username", "Annie"}},
         "",
         200,
         {}},
        {"empty username",
         "POST",
         "/api/update_username",
         {{"account-id", "$ACCOUNT"}, {"new-username", "  "}},
         "",
         400,
         {"Message"}},
        {"thread list",
         "GET",
         "/api/get_chats_for_user",
         {{"account-id", "$ACCOUNT"}},
         "",
         200,
         {"Chats"}},
        {"thread start",
         "POST",
         "/api/start_aichat",
         {{"account-id", "$ACCOUNT"}},
         "",
         200,
         {"ChatID"}},
        {"documents",
         "GET",
         "/api/tarvel/webapp/get_notes",
         {{"Content-Type", kJson}, {"fw", "yes"}, {"account-id", "$ACCOUNT"}},
         "",
         200,
         {"Notes"}},
        {"save",
         "POST",
         "/api/save_note",
         {{"Content-Type", kJson}, {"account-id", "$ACCOUNT"}},
         R"({"NoteName":"Plan","NoteContent":"","Source":"Web"})",
         200,
         {}},
        {"save without a name",
         "POST",
         "/api/save_note",
         {{"account-id", "$ACCOUNT"}},
         R"({"NoteName":" ","NoteContent":""})",
         400,
         {"Message"}},
        {"save of a non-JSON body",
         "POST",
         "/api/save_note",
         {{"account-id", "$ACCOUNT"}},
         "NoteName=x",
         400,
         {"Message"}},
        {"share",
         "POST",
         "/api/create_document_share_id",
         {{"Content-Type", kJson}, {"account-id", "$ACCOUNT"}},
         R"({"title":"Plan","content":"# Plan","creation_date":"2026-12-01T00:00:00.000Z"})",
         200,
         {"DocumentShareID"}},
        {"share without content",
         "POST",
         "/api/create_document_share_id",
         {{"account-id", "$ACCOUNT"}},
         R"({"title":"Plan"})",
         400,
         {}},
        {"revoke of an unknown share",
         "POST",
         "/api/delete_share_id",
         {{"fw", "yes"}, {"share-id", "nope"}},
         "",
         404,
         {}},
        {"revoke without share-id", "POST", "/api/delete_share_id", {{"fw", "yes"}}, "", 400, {}},
        {"Google without a client secret",
         "POST",
         "/api/login_with_google2",
         {{"Content-Type", kJson}, {"sm", "web"}},
         R"({"google_auth_code":"4/abc"})",
         503,
         {"Message"}},
        {"Google without a code", "POST", "/api/login_with_google2", {}, "{}", 400, {}},
        {"unknown path", "GET", "/api/nothing_here", {}, "", 404, {}},
        {"known path, wrong method", "GET", "/api/login", {}, "", 405, {}},
    };
    for (const ContractCase& test : cases) {
        // Works on a copy because the table is const and the account's identifier is not known
        // until the test runs. A value is replaced when it is exactly "$ACCOUNT", not when it
        // merely contains it.
        Headers headers = test.headers;
        for (auto& [name, value] : headers) {
            if (value == "$ACCOUNT") {
                value = account;
            }
        }
        const Answer answer = call(test.method, test.path, headers, test.body);
        EXPECT_EQ(answer.status, test.status) << test.name << ": " << answer.body;
        // Holds for refusals as well as successes: each row, the 404 for an unknown path included,
        // must answer in JSON with no charset after the type.
        EXPECT_EQ(answer.header("content-type"), kJson) << test.name;
        const nlohmann::json json = answer.json();
        // An ASSERT, so the first answer that is no object ends the test and the remaining rows
        // are not tried. The EXPECT checks around it let the loop go on and report more rows.
        ASSERT_TRUE(json.is_object()) << test.name << " answered no JSON object: " << answer.body;
        for (const std::string& member : test.members) {
            EXPECT_TRUE(json.contains(member)) << test.name << " lacks " << member;
        }
    }
}

// Sign-up takes two steps: /api/csu returns the new identifier in Message and mails a code, then
// /api/csu2 confirms that identifier with the code. Between the two the account must look absent
// to login and lookup. The test lets one sign-up expire, completes another with the same address,
// and then checks that the address is taken.
TEST_F(Handlers, SignUpNeedsTheMailedCodeWithinFifteenMinutes) {
    const Answer created = call("POST", "/api/csu",
                                {{"fw", "yes"},
                                 {"n-un", "Ann"},
                                 {"n-pw", "password123"},
                                 {"n-em", "ann@example.com"},
                                 {"n-cip", "0.0.0.0"},
                                 {"sm", "web"},
                                 {"user-id", ""},
                                 {"device-id", ""}});
    ASSERT_EQ(created.status, 200u);
    const std::string id = created.json()["Message"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}")));
    // The code is read from the test mailer, the way a user would read it from the mail.
    const std::string code = mailer_->lastCodeFor("ann@example.com");
    ASSERT_EQ(code.size(), 6u);
    // Not confirmed yet: no login, no lookup.
    EXPECT_EQ(call("POST", "/api/login", {{"un", "ann@example.com"}, {"pw", "password123"}}).status,
              401u);
    EXPECT_EQ(call("GET", "/api/does_account_id_exist", {{"account-id", id}}).status, 404u);

    // Exactly 900,000 ms after the code was made, with the clock moved by nothing else. The 403
    // below therefore fixes the limit itself: a code that is fifteen minutes old has already
    // expired.
    clock_->advanceMillis(15 * 60 * 1000);
    EXPECT_EQ(call("POST", "/api/csu2", {{"account-id", id}, {"uic", code}}).status, 403u)
        << "an expired code was accepted";

    // A new sign-up with the same address gets a code of its own.
    const std::string second =
        call("POST", "/api/csu",
             {{"n-un", "Ann"}, {"n-pw", "password123"}, {"n-em", "ann@example.com"}})
            .json()["Message"];
    // The clock has not moved since this second code was mailed, so it is still fresh when it is
    // used below.
    const std::string secondCode = mailer_->lastCodeFor("ann@example.com");
    // The second sign-up must not bring the first back to life: the old identifier with its old
    // code stays refused.
    EXPECT_EQ(call("POST", "/api/csu2", {{"account-id", id}, {"uic", code}}).status, 403u);
    EXPECT_EQ(call("POST", "/api/csu2", {{"account-id", second}, {"uic", secondCode}}).status,
              200u);
    const Answer login =
        call("POST", "/api/login", {{"un", "ann@example.com"}, {"pw", "password123"}});
    ASSERT_EQ(login.status, 200u);
    // Login has to reach the confirmed account, not the abandoned one that was made first with the
    // same address and password.
    EXPECT_EQ(login.json()["AccountID"], second);
    EXPECT_EQ(login.json()["Username"], "Ann");
    // The address is taken now.
    EXPECT_EQ(call("POST", "/api/csu",
                   {{"n-un", "B"}, {"n-pw", "password123"}, {"n-em", "ANN@example.com"}})
                  .status,
              409u);
}

// Every row has one fault and is otherwise valid: an empty name, a short password, a malformed
// address, and no address header at all. A 400 can then be traced to that field.
TEST_F(Handlers, SignUpRefusesBadFields) {
    const std::vector<Headers> bad = {
        {{"n-un", ""}, {"n-pw", "password123"}, {"n-em", "a@example.com"}},
        {{"n-un", "A"}, {"n-pw", "short"}, {"n-em", "a@example.com"}},
        {{"n-un", "A"}, {"n-pw", "password123"}, {"n-em", "not-an-address"}},
        {{"n-un", "A"}, {"n-pw", "password123"}},
    };
    for (const Headers& headers : bad) {
        EXPECT_EQ(call("POST", "/api/csu", headers).status, 400u);
    }
    // The fields must be checked before a code is mailed; a refused sign-up sends nothing.
    EXPECT_TRUE(mailer_->sent().empty());
}

// One account goes through each profile change in turn, and the steps depend on their order: the
// later logins use the address set by the email change and the password set by the password
// change, and deletion comes last.
TEST_F(Handlers, ProfileChangesAndHeaderTextInLatin1) {
    const std::string id = createAccount("ann@example.com");
    // "José" sent as ISO-8859-1 bytes.
    ASSERT_EQ(
        call("POST", "/api/update_username", {{"account-id", id}, {"new-username", "Jos\xe9"}})
            .status,
        200u);
    // The single byte E9 comes back as the two bytes C3 A9, so header text is converted from
    // ISO-8859-1 to UTF-8 before it is returned. Passed through as it came, the byte would not be
    // valid UTF-8 in the JSON answer.
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", id}}).json()["UserInfo"]["Username"],
              "Jos\xc3\xa9");

    // Email change: only with the code mailed to the new address.
    EXPECT_EQ(
        call("POST", "/api/update_email", {{"account-id", id}, {"new-email", "new@example.com"}})
            .status,
        403u);
    const Answer code =
        call("POST", "/api/confirm_email", {{"fw", "yes"}, {"to-email", "new@example.com"}});
    ASSERT_EQ(code.status, 200u);
    EXPECT_FALSE(code.json().contains("Code")) << "the mailed code was in the answer";
    EXPECT_EQ(call("POST", "/api/update_email",
                   {{"account-id", id},
                    {"new-email", "New@Example.com"},
                    {"email-code", mailer_->lastCodeFor("new@example.com")}})
                  .status,
              200u);
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", id}}).json()["UserInfo"]["Email"],
              "new@example.com");
    // The same request was answered with 200 a moment ago. The address now belongs to an account,
    // so no further code is given out for it.
    const Answer taken = call("POST", "/api/confirm_email", {{"to-email", "new@example.com"}});
    EXPECT_EQ(taken.status, 409u);
    EXPECT_EQ(taken.json()["ErrorCode"], 48);
    EXPECT_EQ(call("POST", "/api/confirm_email", {{"to-email", "nope"}}).status, 400u);

    // Password change needs the current password.
    EXPECT_EQ(
        call("POST", "/api/update_password",
             {{"account-id", id}, {"old-password", "wrong-one"}, {"new-password", "another123"}})
            .status,
        403u);
    EXPECT_EQ(
        call("POST", "/api/update_password",
             {{"account-id", id}, {"old-password", "password123"}, {"new-password", "another123"}})
            .status,
        200u);
    // Both halves matter: the old password has to stop working as well as the new one start.
    EXPECT_EQ(call("POST", "/api/login", {{"un", "new@example.com"}, {"pw", "password123"}}).status,
              401u);
    EXPECT_EQ(call("POST", "/api/login", {{"un", "new@example.com"}, {"pw", "another123"}}).status,
              200u);

    // Deletion ends the account.
    EXPECT_EQ(call("POST", "/api/delete_account", {{"fw", "yes"}, {"account-id", id}}).status,
              200u);
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", id}}).status, 404u);
    // The answer is the same 401 that an unknown email gets, so login does not tell that an
    // account once existed.
    EXPECT_EQ(call("POST", "/api/login", {{"un", "new@example.com"}, {"pw", "another123"}}).status,
              401u);
}

TEST_F(Handlers, PictureIsADefaultPngUntilOneIsStored) {
    const std::string id = createAccount("ann@example.com");
    const std::string picture =
        call("GET", "/api/get_user_pfp", {{"account-id", id}}).json()["PFP"];
    // rfind with position 0 can match at the start of the text and nowhere else, which makes this
    // a prefix test; without a match it returns npos.
    EXPECT_EQ(picture.rfind("iVBORw0KGgo", 0), 0u) << "not a Base64 PNG";
}

// Saving uses the name as the key within one account. Sharing takes its title and content from the
// request, not from the saved document, so the shared page shows text that was never saved as a
// note.
TEST_F(Handlers, DocumentsAreSavedByNameAndSharedAsSnapshots) {
    const std::string id = createAccount("ann@example.com");
    const std::string other = createAccount("bob@example.com");
    const Headers as = {{"Content-Type", "application/json"}, {"account-id", id}};
    ASSERT_EQ(
        call("POST", "/api/save_note", as, R"({"NoteName":"Plan","NoteContent":"","Source":"Web"})")
            .status,
        200u);
    // Moves the clock so that a creation time rewritten by the second save would show as 12:00:01
    // instead of 12:00:00.
    clock_->advanceMillis(1000);
    ASSERT_EQ(call("POST", "/api/save_note", as,
                   R"({"NoteName":"Plan","NoteContent":"# Plan\n\n- <b>x</b>","Source":"App"})")
                  .status,
              200u);
    const nlohmann::json notes = call("GET", "/api/tarvel/webapp/get_notes", as).json()["Notes"];
    // The second save must replace the first, not add a second "Plan". Source differs between the
    // two saves, so it is not part of what identifies a document.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["Name"], "Plan");
    EXPECT_EQ(notes[0]["Content"], "# Plan\n\n- <b>x</b>");
    EXPECT_EQ(notes[0]["Created"], "2026-12-16T12:00:00.000Z") << "creation time moved on save";
    EXPECT_TRUE(call("GET", "/api/tarvel/webapp/get_notes", {{"account-id", other}})
                    .json()["Notes"]
                    .empty())
        << "another account sees the document";

    const std::string share =
        call(
            "POST", "/api/create_document_share_id", as,
            R"({"title":"Plan <i>","content":"# Plan\n\n- <script>alert(1)</script>","creation_date":"x"})")
            .json()["DocumentShareID"];
    // Fetched without any account header: whoever has the link can read the page.
    const Answer page = call("GET", "/zandel/share_doc/" + share);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_NE(page.header("content-security-policy").find("default-src 'none'"), std::string::npos);
    // Markdown must be rendered while HTML inside it is shown as text: "# Plan" becomes a heading,
    // and the script element appears with its angle brackets escaped.
    EXPECT_NE(page.body.find("<h1>Plan</h1>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The closing bracket is left out of the search so that a script tag with attributes would be
    // found too.
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    // The title is the one place where this tag was sent, so this covers the escaping of the
    // title, apart from the content.
    EXPECT_EQ(page.body.find("<i>"), std::string::npos);

    EXPECT_EQ(call("POST", "/api/delete_share_id", {{"fw", "yes"}, {"share-id", share}}).status,
              200u);
    EXPECT_EQ(call("GET", "/zandel/share_doc/" + share).status, 404u);
    // Once revoked, the identifier is treated like one that never existed: a second revoke gives
    // 404, as does the page.
    EXPECT_EQ(call("POST", "/api/delete_share_id", {{"share-id", share}}).status, 404u);
}

TEST_F(Handlers, ThreadsAndTheWeeksCreditUsage) {
    const std::string id = createAccount("ann@example.com");
    const std::string chat =
        call("POST", "/api/start_aichat", {{"account-id", id}}).json()["ChatID"];
    // The messages go straight into the store, without a request. Both carry the current clock
    // time, which the thread's lastDateSent must then show.
    ASSERT_TRUE(services_->chats->appendMessages(
        id, chat, {{"m1", "String", "Hi", true, 0}, {"m2", "String", "Hello", false, 0}},
        clock_->nowMillis()));
    const nlohmann::json threads =
        call("GET", "/api/get_chats_for_user", {{"account-id", id}}).json()["Chats"];
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0]["ChatID"], chat);
    EXPECT_EQ(threads[0]["ChatTitle"], "");
    EXPECT_EQ(threads[0]["lastDateSent"], "2026-12-16T12:00:00.000Z");
    ASSERT_EQ(threads[0]["chats"].size(), 2u);
    // Compares the whole object, so an extra member in the answer fails the test as surely as a
    // missing one.
    EXPECT_EQ(threads[0]["chats"][0], (nlohmann::json{{"MessageID", "m1"},
                                                      {"ContentType", "String"},
                                                      {"MessageContent", "Hi"},
                                                      {"userSent", true}}));

    // No time is passed in, so the day comes from the fixture's clock. These two land on
    // Wednesday, and the one after the 24-hour step lands on Thursday of the same week.
    services_->credits->record(id, "send_aichat", 1.25);
    services_->credits->record(id, "quick_proof", 2);
    clock_->advanceMillis(24 * 3600 * 1000); // Thursday
    services_->credits->record(id, "send_aichat", 0.5);
    const nlohmann::json usage =
        call("GET", "/api/get_credit_usage_history", {{"account-id", id}}).json();
    EXPECT_EQ(usage["CurrentWeek"], "2026-W51");
    const nlohmann::json week = usage["CreditUsageHistory"]["2026-W51"];
    // The week is listed in full from Monday, with 0 for days without usage, so an entry's index
    // is its weekday: 0 is Mon, 2 is Wed, 3 is Thu.
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week[0], (nlohmann::json{{"name", "Mon"}, {"usage", 0.0}}));
    // Different kinds of use add up within a day: 1.25 for send_aichat and 2 for quick_proof make
    // 3.25. These amounts are exact in binary, so comparing for equality is sound; a value such as
    // 0.1 might not be.
    EXPECT_EQ(week[2], (nlohmann::json{{"name", "Wed"}, {"usage", 3.25}}));
    EXPECT_EQ(week[3], (nlohmann::json{{"name", "Thu"}, {"usage", 0.5}}));
}
