/*
 * Runs a whole service inside the test process and talks to it over real loopback sockets. SetUp
 * goes from configuration to services, routes and server in that order, because each step takes
 * what the one before it made, and TearDown undoes it from the server back. The request helpers
 * each open their own connection to port_, so they work only between those two. createAccount
 * joins the HTTP side to the captured mail, from which it reads the confirmation code.
 */
#include "service_fixture.h"

#include "core/log.h"
#include "core/secrets.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <regex>

namespace zandel::service::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

TempDir::TempDir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zandel-service-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
}

TempDir::~TempDir() {
    // The overload with an error code reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool CapturingMailer::send(const MailMessage& message) {
    // The test thread waits in call() while the server handles the request, so mail is stored from
    // another thread than the one that reads it.
    std::lock_guard lock(mutex_);
    sent_.push_back(message);
    return true;
}

std::vector<MailMessage> CapturingMailer::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::string CapturingMailer::lastCodeFor(const std::string& to) const {
    std::lock_guard lock(mutex_);
    // The word boundaries reject longer runs of digits: "code 123456." gives 123456, while
    // 12345678 gives nothing. The search goes from newest to oldest and passes over messages to
    // the same address that hold no code.
    static const std::regex sixDigits("\\b([0-9]{6})\\b");
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
        std::smatch match;
        if (it->to == to && std::regex_search(it->text, match, sixDigits)) {
            return match[1];
        }
    }
    return "";
}

nlohmann::json Answer::json() const {
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
    return nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
}

std::string Answer::header(const std::string& lowerName) const {
    auto found = headers.find(lowerName);
    return found != headers.end() ? found->second : std::string();
}

void ServiceFixture::SetUp() {
    log::setQuiet(true);
    initialiseSecrets();
    Config config;
    config.dataDir = dataDir_.path();
    config.workerThreads = 4;
    if (testsUsePostgres()) {
        pgDatabase_ = std::make_unique<ScratchPgDatabase>();
        config.databaseUrl = pgDatabase_->url();
    }
    // Runs after the defaults and the database address are set, so a test can override them, and
    // before anything reads the configuration.
    adjust(config);
    // 2026-12-16 (a Wednesday) 12:00 UTC.
    auto clock = std::make_unique<ManualClock>(1797422400000);
    auto mailer = std::make_unique<CapturingMailer>();
    // The plain pointers are taken before the moves empty the unique_ptrs. They stay usable until
    // TearDown resets services_.
    clock_ = clock.get();
    mailer_ = mailer.get();
    services_ = makeServices(config, std::move(clock), std::move(mailer));
    registerAllRoutes(router_);
    addRoutes(router_);
    server_ = std::make_unique<Server>(*services_, router_);
    // Port 0 lets the system pick a free port, so test processes can run side by side.
    port_ = server_->start("127.0.0.1", 0, 2);
}

void ServiceFixture::TearDown() {
    // The server holds references to the services and the router, so it must go first. The scratch
    // database goes last, after its users.
    server_.reset();
    services_.reset();
    pgDatabase_.reset();
}

Answer ServiceFixture::call(const std::string& method, const std::string& path,
                            const Headers& headers, const std::string& body) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    stream.expires_after(std::chrono::seconds(10));
    http::request<http::string_body> request(http::string_to_verb(method), path, 11);
    request.set(http::field::host, hostName());
    for (const auto& [name, value] : headers) {
        // set() replaces a field of the same name, so a test can send its own Host, and of
        // repeated names the last one wins.
        request.set(name, value);
    }
    request.body() = body;
    // Derives Content-Length from the body, so it has to come after the body is assigned.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    http::read(stream, buffer, parser);
    Answer answer;
    answer.status = parser.get().result_int();
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        answer.headers[name] = std::string(field.value());
    }
    answer.body = parser.get().body();
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return answer;
}

std::string ServiceFixture::rawExchange(const std::string& bytes, double waitSeconds) {
    net::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    beast::error_code error;
    net::write(socket, net::buffer(bytes), error);
    std::string received;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // Switched only after the blocking write has finished. From here a read with no data returns
    // at once, which lets the loop check its deadline.
    socket.non_blocking(true);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t n = socket.read_some(net::buffer(chunk), error);
        if (error == net::error::would_block) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (error) {
            break; // closed by the server
        }
        received.append(chunk, n);
    }
    return received;
}

std::string ServiceFixture::createAccount(const std::string& email, const std::string& password,
                                          const std::string& username) {
    const Answer created =
        call("POST", "/api/csu", {{"n-un", username}, {"n-pw", password}, {"n-em", email}});
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. The code is looked
    // up without waiting, so the mail must be captured before the first answer arrives.
    EXPECT_EQ(created.status, 200u) << created.body;
    const std::string accountId = created.json().value("Message", "");
    const Answer confirmed = call(
        "POST", "/api/csu2", {{"account-id", accountId}, {"uic", mailer_->lastCodeFor(email)}});
    EXPECT_EQ(confirmed.status, 200u) << confirmed.body;
    return accountId;
}

} // namespace zandel::service::testing
