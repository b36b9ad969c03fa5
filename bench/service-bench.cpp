// Load figures of zandel-service: p50/p99 latency and requests per second of
// GET /api/tarvel/webapp/get_notes (1,000 documents) and GET /api/get_chats_for_user
// (200 threads) under 50 concurrent keep-alive clients, the service's resident
// memory idle and under load, and as a floor the same store query run in-process
// in this program. Never a test: it only prints.
//
//   zandel_service_bench PATH/TO/zandel-service
#include "core/clock.h"
#include "core/log.h"
#include "core/secrets.h"
#include "http/router.h"
#include "services.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the service
// inherits this process's environment.
extern char** environ;

using namespace zandel::service;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kDocuments = 1000;
// These are chat threads in the seeded data; the operating system threads of the load are counted
// by kClients.
constexpr int kThreads = 200;
constexpr int kMessagesPerThread = 10;
constexpr int kClients = 50;
// One round gives 50 * 20 = 1,000 latencies, enough for about ten samples to lie above the p99.
constexpr int kRequestsPerClient = 20;
constexpr int kFloorRuns = 200;
// The service is told to listen here and the clients connect here, so the port must be free before
// the run.
constexpr unsigned short kPort = 47891;

// A Markdown note of about 1 KB.
std::string noteText(int n) {
    std::string text = "# Note " + std::to_string(n) + "\n\n";
    while (text.size() < 1000) {
        text += "- an item of the list with **some** words and `code`\n";
    }
    return text;
}

// Fills the stores for a single account and returns its id, which the in-process queries and the
// HTTP clients both use to reach the same data.
std::string seed(Services& services) {
    Account account{randomIdentifier(), "Bench", "bench@example.com", "", std::nullopt, true, 0};
    services.accounts->createVerified(account);
    for (int i = 0; i < kDocuments; ++i) {
        services.documents->saveDocument(account.id, "Note " + std::to_string(i), noteText(i),
                                         "Web", 1000 + i);
    }
    for (int t = 0; t < kThreads; ++t) {
        const std::string thread = randomIdentifier();
        services.chats->createThread(account.id, thread, "Thread " + std::to_string(t), 1000 + t);
        std::vector<ChatMessage> messages;
        for (int m = 0; m < kMessagesPerThread; ++m) {
            // Even messages are questions and carry true in the flag, odd ones are answers and
            // carry false, so a thread of ten holds five of each.
            messages.push_back({randomIdentifier(), "String",
                                std::string(m % 2 ? "An answer of the assistant, a few sentences "
                                                    "long, with some Markdown in it."
                                                  : "A question of the user?"),
                                m % 2 == 0, 0});
        }
        // The latest thread is created at 1000 + 199 = 1199, so every append time lies after every
        // creation time.
        services.chats->appendMessages(account.id, thread, messages, 2000 + t);
    }
    return account.id;
}

// Scans the process's status file in /proc for its resident size. substr(6) drops the label
// "VmRSS:", and stol skips the blanks and stops before the unit. A process that is gone gives 0,
// which cannot lower a peak already recorded.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Nearest rank on a sorted copy: with 1,000 latencies, p = 0.99 gives 989.01 + 0.5, so index 989.
// The input must not be empty.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(p * (values.size() - 1) + 0.5);
    return values[index];
}

// During a round, clients add latencies and failures under runLoad's mutex, while the peak belongs
// to the sampler thread alone. The caller sees the result only after all of them are joined.
struct LoadResult {
    std::vector<double> latenciesMs;
    double seconds = 0;
    long peakRssKb = 0;
    int failures = 0;
};

LoadResult runLoad(const std::string& path, const std::string& accountId, pid_t service) {
    LoadResult result;
    std::mutex mutex;
    std::atomic<bool> running{true};
    // A reading every 20 ms can miss a shorter peak, so the figure is a lower bound of the true
    // maximum.
    std::thread sampler([&] {
        while (running) {
            result.peakRssKb = std::max(result.peakRssKb, residentKilobytes(service));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = Steady::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            // Samples stay local until the client is done, so the shared mutex is taken once per
            // client and does not disturb the timed requests.
            std::vector<double> mine;
            int failed = 0;
            net::io_context io;
            beast::tcp_stream stream(io);
            stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), kPort));
            // Kept across the requests of a connection, because a read may take in bytes beyond
            // the current response and the next read needs them.
            beast::flat_buffer buffer;
            for (int r = 0; r < kRequestsPerClient; ++r) {
                http::request<http::empty_body> request(http::verb::get, path, 11);
                request.set(http::field::host, "127.0.0.1:" + std::to_string(kPort));
                request.set("fw", "yes");
                request.set("account-id", accountId);
                request.keep_alive(true);
                const auto sent = Steady::now();
                http::write(stream, request);
                // A parser handles one message, so each response gets a new one. A body over the
                // 64 MiB limit makes the read throw.
                http::response_parser<http::string_body> parser;
                parser.body_limit(64 * 1024 * 1024);
                http::read(stream, buffer, parser);
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
                // A failed request keeps its latency in the figures; the count only adds a mark to
                // the printed row.
                failed += parser.get().result_int() == 200 ? 0 : 1;
            }
            std::lock_guard lock(mutex);
            result.latenciesMs.insert(result.latenciesMs.end(), mine.begin(), mine.end());
            result.failures += failed;
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    // Taken before the sampler is stopped, so its last sleep does not lower the request rate.
    // Thread start and connecting are included.
    result.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    running = false;
    sampler.join();
    return result;
}

// Runs the work 200 times in sequence on the calling thread, so the floor contains no waiting
// between concurrent clients.
template <typename Work> std::vector<double> timeInProcess(Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < kFloorRuns; ++i) {
        const auto start = Steady::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    return times;
}

// Up to 100 tries with 50 ms pauses, about five seconds in all. A refused connection throws, which
// is the signal to retry; an accepted one is closed again at once.
bool waitForService() {
    for (int i = 0; i < 100; ++i) {
        try {
            net::io_context io;
            tcp::socket socket(io);
            socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), kPort));
            return true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zandel_service_bench PATH/TO/zandel-service\n";
        return 2;
    }
    log::setQuiet(true);
    initialiseSecrets();
    char pattern[] = "/tmp/zandel-service-bench-XXXXXX";
    const std::string dataDir = ::mkdtemp(pattern);

    Config config;
    config.dataDir = dataDir;
    auto services = makeServices(config);
    // Seeding comes before the spawn, so the service opens a directory that already holds the
    // data.
    const std::string accountId = seed(*services);

    // The floor: the same store queries, in this process, one at a time.
    const auto notesFloor = timeInProcess([&] { services->documents->listDocuments(accountId); });
    const auto chatsFloor = timeInProcess([&] { services->chats->listThreads(accountId); });
    // The whole handler in-process (query, JSON answer), without HTTP.
    Router router;
    registerAllRoutes(router);
    // Building the request is part of each timing, while the answer is discarded without being
    // sent.
    const auto handlerTimes = [&](const char* path) {
        return timeInProcess([&] {
            Request request;
            request.method = "GET";
            request.path = path;
            request.headers = {{"fw", "yes"}, {"account-id", accountId}};
            router.dispatch(request, *services);
        });
    };
    const auto notesHandler = handlerTimes("/api/tarvel/webapp/get_notes");
    const auto chatsHandler = handlerTimes("/api/get_chats_for_user");

    const std::string port = std::to_string(kPort);
    std::vector<std::string> arguments = {argv[1], "--port", port, "--data-dir", dataDir};
    std::vector<char*> argvService;
    // The loop must go by reference: the pointers lead into the strings of `arguments`, which have
    // to stay unchanged until the spawn. The null pointer added below ends the list.
    for (std::string& argument : arguments) {
        argvService.push_back(argument.data());
    }
    argvService.push_back(nullptr);
    pid_t service = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 of the child goes to /dev/null, so the service's stderr does not mix with the
    // table.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns an error number directly, 0 meaning success. Waiting for the port
    // happens only if the spawn succeeded.
    if (posix_spawn(&service, argv[1], &actions, nullptr, argvService.data(), environ) != 0 ||
        !waitForService()) {
        std::cerr << "zandel-service did not start\n";
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long idleKb = residentKilobytes(service);

    std::printf("%d clients x %d keep-alive requests each; floor: the store query in-process, "
                "%d runs\n",
                kClients, kRequestsPerClient, kFloorRuns);
    std::printf("%-34s %9s %9s %9s %10s %11s %12s %11s\n", "request", "p50 ms", "p99 ms", "req/s",
                "floor p50", "p50/floor", "handler p50", "peak RSS");
    const struct {
        const char* label;
        const char* path;
        const std::vector<double>& floor;
        const std::vector<double>& handler;
    } cases[] = {
        {"get_notes (1,000 documents)", "/api/tarvel/webapp/get_notes", notesFloor, notesHandler},
        {"get_chats_for_user (200 threads)", "/api/get_chats_for_user", chatsFloor, chatsHandler},
    };
    for (const auto& test : cases) {
        // The result is dropped; the round only brings the service to a steady state, so first-use
        // costs stay out of the measured one.
        runLoad(test.path, accountId, service); // warm-up round
        const LoadResult load = runLoad(test.path, accountId, service);
        const double p50 = percentile(load.latenciesMs, 0.50);
        const double floor = percentile(test.floor, 0.50);
        // With a loaded p50 of 12 ms and a floor of 3 ms the ratio prints as 4.0x; 1,000 latencies
        // in half a second print as 2000 req/s.
        std::printf("%-34s %9.2f %9.2f %9.0f %10.2f %10.1fx %12.2f %8.1f MB%s\n", test.label, p50,
                    percentile(load.latenciesMs, 0.99), load.latenciesMs.size() / load.seconds,
                    floor, p50 / floor, percentile(test.handler, 0.5), load.peakRssKb / 1024.0,
                    load.failures ? " (failures!)" : "");
    }
    double load[1] = {0};
    // The first value is the one-minute average, so it also reflects activity from before a short
    // run. If the call fails, the initial 0 is printed.
    getloadavg(load, 1);
    std::printf("resident memory idle: %.1f MB; machine load average during the run: %.1f\n",
                idleKb / 1024.0, load[0]);

    kill(service, SIGTERM);
    // Waiting reaps the child and ensures it has exited before its data directory is deleted.
    waitpid(service, nullptr, 0);
    services.reset();
    std::filesystem::remove_all(dataDir);
    return 0;
}
