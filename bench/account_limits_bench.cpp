// Figures for the account guards of zandel-service: the attempt limiter under a
// flood of random keys (cost per attempt, entries kept), and a cheap request's
// latency while logins keep the password hashing pool busy, with the hashing
// threads at a lower scheduling priority and at the same priority as the request
// workers. Never a test: it only prints.
//
//   zandel_account_limits_bench
#include "core/attempt_limiter.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/secrets.h"
#include "http/router.h"
#include "http/server.h"
#include "services.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace zandel::service;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Steady = std::chrono::steady_clock;

namespace {

// Each key moves the simulated clock by one millisecond, so the flood spans 1,000,000 ms, longer
// than the 900,000 ms given to the limiter in limiterFlood.
constexpr int kFloodKeys = 1'000'000;
constexpr int kLoginClients = 6;
constexpr int kReads = 300;

// The result is fractional milliseconds. Callers rescale it: times 1e6 for nanoseconds, times 1000
// for microseconds, divided by 1000 for seconds.
double millisSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone, then picks the nearest rank. For 300
// reads and p = 0.99, 0.99 * 299 + 0.5 = 296.51, which truncates to index 296. At least one value
// is required, since size() - 1 wraps around on an empty vector.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1) + 0.5)];
}

// Time is an argument of the limiter's calls, so minutes of service time pass here without any
// sleeping.
void limiterFlood() {
    AttemptLimiter limiter(10, 15 * 60 * 1000);
    std::int64_t now = 0;
    const auto start = Steady::now();
    for (int i = 0; i < kFloodKeys; ++i) {
        // The measured cost includes generating the random identifier and building the key string,
        // not just the limiter's own work.
        limiter.recordFailure("signup\n" + randomIdentifier(), now);
        now += 1; // 1,000 failures a second of service time
    }
    const double perAttemptNs = millisSince(start) * 1e6 / kFloodKeys;
    // A real key's check and failure while the table is full.
    std::vector<double> real;
    // The clock stands still for these rounds. Each failure goes to a fresh random key, so the
    // login key gathers none and its check meets the same situation in every round.
    for (int i = 0; i < 1000; ++i) {
        const auto one = Steady::now();
        limiter.waitMillis("login\nann@example.com\n198.51.100.1", now);
        limiter.recordFailure("code\n" + randomIdentifier(), now);
        real.push_back(millisSince(one) * 1000);
    }
    // The cap in the text is a literal and has to follow the limiter by hand, while the number of
    // entries is read from it.
    std::printf("limiter: %d random keys, %.0f ns per failure, %zu entries kept (cap 100000); "
                "a check + failure while full: p50 %.1f us, p99 %.1f us\n",
                kFloodKeys, perAttemptNs, limiter.size(), percentile(real, 0.5),
                percentile(real, 0.99));
}

// Opens a new connection for each request, so a measured latency includes the TCP connect. Network
// errors surface as exceptions, not as a status.
unsigned call(std::uint16_t port, const std::string& target, http::verb verb,
              const std::vector<std::pair<std::string, std::string>>& headers) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::empty_body> request(verb, target, 11);
    request.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) {
        request.set(name, value);
    }
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response.result_int();
}

struct ReadFigures {
    double p50 = 0;
    double p99 = 0;
    int logins = 0;
    int busy = 0;
    double seconds = 0;
};

// Reads run one at a time on the calling thread. With loginClients at 0 the same path gives the
// idle baseline.
ReadFigures readsWhileLoggingIn(std::uint16_t port, const std::string& accountId,
                                int loginClients) {
    std::atomic<bool> running{true};
    std::atomic<int> logins{0};
    std::atomic<int> busy{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < loginClients; ++c) {
        // The client number is captured by value because the loop changes it while the thread
        // runs. The rest is captured by reference, which holds because every thread is joined
        // before this function returns.
        clients.emplace_back([&, c] {
            // A new unknown address each time: the wrong-password waits never start,
            // and every login spends a (decoy) verification.
            for (int n = 0; running; ++n) {
                std::string address = "u";
                address.append(std::to_string(c)).append("-").append(std::to_string(n));
                address.append("@example.com");
                const unsigned status = call(port, "/api/login", http::verb::post,
                                             {{"un", address}, {"pw", "wrong-one"}});
                (status == 503 ? busy : logins)++;
            }
        });
    }
    // Gives the clients time to occupy the hashing pool before the first read is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> reads;
    const auto start = Steady::now();
    for (int i = 0; i < kReads; ++i) {
        const auto one = Steady::now();
        call(port, "/api/user", http::verb::get, {{"account-id", accountId}});
        reads.push_back(millisSince(one));
    }
    ReadFigures figures;
    figures.seconds = millisSince(start) / 1000;
    // Clients test the flag only between requests, so each finishes the one in flight. Joining
    // them makes both counters final before they are copied below.
    running = false;
    for (std::thread& client : clients) {
        client.join();
    }
    figures.p50 = percentile(reads, 0.5);
    figures.p99 = percentile(reads, 0.99);
    figures.logins = logins;
    figures.busy = busy;
    return figures;
}

void hashingBeside(bool lowerPriority, const std::filesystem::path& dataDir) {
    Config config;
    config.dataDir = dataDir;
    config.workerThreads = 8;
    auto services = makeServices(config, std::make_unique<SystemClock>(), nullptr);
    // Every core hashes, so the request workers compete with the hashing threads.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The pool is swapped before the server starts, so no request can be using the one being
    // replaced.
    services->hashes = std::make_unique<HashPool>(cores, 4, lowerPriority);
    Account account{randomIdentifier(), "Bench", "bench@example.com", "", std::nullopt, true, 0};
    services->accounts->createVerified(account);
    Router router;
    registerAllRoutes(router);
    Server server(*services, router);
    const std::uint16_t port = server.start("127.0.0.1", 0, 2);

    // Both rounds use the same server and account, so the p99 ratio compares load alone: 0.5 ms
    // idle and 2 ms loaded prints 4.0x.
    const ReadFigures idle = readsWhileLoggingIn(port, account.id, 0);
    const ReadFigures loaded = readsWhileLoggingIn(port, account.id, kLoginClients);
    std::printf("GET /api/user, %zu hashing threads %s: idle p50 %.2f ms p99 %.2f ms; with %d "
                "login clients p50 %.2f ms p99 %.2f ms (p99 %.1fx idle), %.1f logins/s, %d "
                "answered 503\n",
                cores, lowerPriority ? "at nice 10" : "at the workers' priority", idle.p50,
                idle.p99, kLoginClients, loaded.p50, loaded.p99, loaded.p99 / idle.p99,
                loaded.logins / loaded.seconds, loaded.busy);
}

} // namespace

int main() {
    log::setQuiet(true);
    initialiseSecrets();
    limiterFlood();
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/zandel-account-bench-XXXXXX";
    const std::filesystem::path dataDir = ::mkdtemp(pattern);
    // Alternating the settings measures each twice and keeps a slow drift of the machine from
    // falling on one of them only.
    for (const bool lower : {true, false, true, false}) {
        const std::filesystem::path runDir =
            dataDir / std::to_string(Steady::now().time_since_epoch().count());
        std::filesystem::create_directories(runDir);
        hashingBeside(lower, runDir);
    }
    std::filesystem::remove_all(dataDir);
    return 0;
}
