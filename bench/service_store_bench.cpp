// The same read and write loads against three setups of zandel-service, side by
// side in one run: SQLite (one instance), PostgreSQL (one instance) and
// PostgreSQL (two instances behind HAProxy); and the cost of one durable commit
// on each store, measured in this process. Never a test: it only prints.
//
//   scripts/with_postgres.sh build-test/bench/zandel_service_store_bench
//       build-test/service/zandel-service [--seconds N]   (one line)
//
// The PostgreSQL setups need ZANDEL_TEST_DATABASE_URL (an administrator's URL of
// a throwaway cluster, which scripts/with_postgres.sh provides) and `haproxy` on
// the PATH; without them only SQLite is measured.
#include "service_load_client.h"
#include "service_process.h"

#include "core/log.h"
#include "core/secrets.h"
#include "services.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Handed to posix_spawnp so that HAProxy inherits this program's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

using namespace zandel::bench;
using namespace zandel::service;
namespace fs = std::filesystem;

namespace {

// The row label "GET get_chats_for_user (50)" in main repeats this number by hand, so change both
// together.
constexpr int kThreads = 50;
constexpr int kMessagesPerThread = 10;
constexpr int kReadClients = 32;
constexpr int kWriteClients = 16;
// With 300 samples the p99 is index 296 of the sorted times, so three slower commits lie above it.
constexpr int kCommitRuns = 300;

// Only successful requests leave a time in milliseconds, so the rate and the percentiles leave
// failures out; those are only counted.
struct Figures {
    std::vector<double> milliseconds;
    double seconds = 0;
    int failures = 0;
    double perSecond() const { return seconds > 0 ? milliseconds.size() / seconds : 0; }
};

// Nearest-rank percentile, with p from 0 to 1. It takes a copy because it sorts. For four values
// and p = 0.5 the index is 0.5 * 3 + 0.5 = 2, the third smallest. The empty case must return
// first, since size() - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * (values.size() - 1) + 0.5)];
}

// One account with a few threads, written through the store the setup uses.
std::string seed(Services& services) {
    Account account{randomIdentifier(), "Bench", "bench@example.com", "", std::nullopt, true, 0};
    account.emailProven = true;
    services.accounts->createVerified(account);
    for (int t = 0; t < kThreads; ++t) {
        const std::string thread = randomIdentifier();
        // The last argument rises with t, 1000 to 1049 here and 2000 to 2049 for the messages, so
        // each thread has its own number and its messages come after its creation.
        services.chats->createThread(account.id, thread, "Thread " + std::to_string(t), 1000 + t);
        std::vector<ChatMessage> messages;
        for (int m = 0; m < kMessagesPerThread; ++m) {
            // Even m is a question of the user and odd m an answer, so ten messages make five
            // question and answer pairs.
            messages.push_back({randomIdentifier(), "String",
                                m % 2 ? "An answer of the assistant, a few sentences long."
                                      : "A question of the user?",
                                m % 2 == 0, 0});
        }
        services.chats->appendMessages(account.id, thread, messages, 2000 + t);
    }
    return account.id;
}

// `clients` keep-alive clients send `make(client, n, body)` for `seconds`; `body`
// is the client's own buffer, alive until its request is answered.
template <typename Make>
Figures runLoad(unsigned short port, int clients, int seconds, Make&& make) {
    Figures figures;
    std::mutex mutex;
    const auto start = Steady::now();
    // The deadline is checked only before a request is sent. One already under way may run on for
    // up to its own 30 s limit.
    const auto end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // c is copied because the loop changes it while the threads run. The rest may be captured
        // by reference, as the threads are joined before this function returns.
        threads.emplace_back([&, c] {
            LoadClient client(port);
            // Each client gathers its own times and merges them once at the end, so the clients
            // don't wait for each other's lock while they are being timed.
            std::vector<double> mine;
            int failed = 0;
            std::string body;
            for (int n = 0; Steady::now() < end; ++n) {
                const Outgoing outgoing = make(c, n, body);
                const Exchange exchange =
                    client.send(outgoing, Steady::now() + std::chrono::seconds(30));
                if (exchange.status == 200 && exchange.complete) {
                    mine.push_back(exchange.milliseconds);
                } else {
                    ++failed;
                    // What is left of a failed or cut-off answer must not be read as the answer to
                    // the next request. The loop goes on with the same client, so it counts on
                    // send to connect again.
                    client.close();
                }
            }
            std::lock_guard lock(mutex);
            figures.milliseconds.insert(figures.milliseconds.end(), mine.begin(), mine.end());
            figures.failures += failed;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Taken after the last join, so answers that came in after the deadline count in both the
    // number of requests and the time they are divided by.
    figures.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    return figures;
}

// The cost of one small durable transaction (a credit use), one after another.
std::vector<double> commitTimes(Services& services, const std::string& accountId) {
    std::vector<double> times;
    for (int i = 0; i < kCommitRuns; ++i) {
        const auto start = Steady::now();
        services.creditStore->recordUse(accountId, {1000 + i, 1.0, "bench"});
        times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    return times;
}

// Runs one SQL command on the cluster through the administrator's URL.
bool adminCommand(const std::string& adminUrl, const std::string& sql) {
    // libpq wants PQfinish even for a connection that failed, so the pointer owns it before the
    // status is checked.
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(adminUrl.c_str()),
                                                            &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        return false;
    }
    PQsetNoticeProcessor(
        connection.get(), [](void*, const char*) {}, nullptr); // "skipping"
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()),
                                                         &PQclear);
    // PGRES_COMMAND_OK is the status of a command that returns no rows; a SELECT would count as
    // failed here.
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

// The administrator's URL with another database name.
std::string databaseUrl(const std::string& adminUrl, const std::string& name) {
    // Replaces what stands between the last slash and the query, and keeps the query:
    // ".../postgres?a=1" with the name "zandel_bench_one" becomes ".../zandel_bench_one?a=1".
    const auto slash = adminUrl.rfind('/');
    const auto query = adminUrl.find('?', slash);
    return adminUrl.substr(0, slash + 1) + name +
           (query == std::string::npos ? "" : adminUrl.substr(query));
}

// HAProxy in the foreground over the given instances, with its own config file.
class Balancer {
public:
    Balancer(const fs::path& folder, unsigned short port, const std::vector<unsigned short>& to) {
        const fs::path config = folder / "haproxy.cfg";
        std::ofstream file(config);
        file << "global\n  maxconn 4096\n"
             << "defaults\n  mode http\n  timeout connect 5s\n  timeout client 60s\n"
             << "  timeout server 60s\n  option http-keep-alive\n"
             << "frontend zandel\n  bind 127.0.0.1:" << port << "\n  default_backend instances\n"
             << "backend instances\n  balance roundrobin\n";
        for (std::size_t i = 0; i < to.size(); ++i) {
            file << "  server instance" << i << " 127.0.0.1:" << to[i] << "\n";
        }
        // Closing writes out the buffered text. HAProxy reads the file as soon as it starts and
        // could otherwise find it empty or cut short.
        file.close();
        // -db keeps HAProxy in the foreground, so pid_ is the process that serves and the
        // destructor can signal it and wait for it.
        std::vector<std::string> arguments = {"haproxy", "-db", "-f", config.string()};
        std::vector<char*> argv;
        // argv points into these strings, so the list must be complete before this loop and live
        // until the spawn is done.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and standard error are dropped so that HAProxy's messages don't land in
        // the printed table.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // Success means only that the process was created. A refused config or a port already
        // taken shows later, when waitForPort gets no answer.
        if (posix_spawnp(&pid_, "haproxy", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // Waiting after the signal reaps the child and makes sure its port is free again before the
    // caller goes on.
    ~Balancer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same process a second time.
    Balancer(const Balancer&) = delete;
    Balancer& operator=(const Balancer&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Any HTTP status counts as ready, even an error, because it proves that something answers on the
// port. Each of the 200 tries uses a new client and takes 50 ms to about 550 ms, so giving up
// takes between 10 s and 110 s.
bool waitForPort(unsigned short port) {
    for (int i = 0; i < 200; ++i) {
        LoadClient client(port);
        Outgoing probe;
        probe.target = "/";
        const Exchange exchange =
            client.send(probe, Steady::now() + std::chrono::milliseconds(500));
        if (exchange.status != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// commits is filled before the instances start, so it can hold times even when measured stays
// false and the three loads are empty.
struct SetupResult {
    std::string label;
    bool measured = false;
    std::string why; // when not measured
    Figures user;    // GET /api/user
    Figures chats;   // GET /api/get_chats_for_user
    Figures writes;  // POST /api/save_note
    std::vector<double> commits;
};

struct Setup {
    std::string label;
    std::optional<std::string> databaseUrl; // PostgreSQL, or SQLite in a data folder
    int instances = 1;
};

SetupResult measure(const Setup& setup, const std::string& binary, int seconds) {
    SetupResult result;
    result.label = setup.label;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zandel-store-bench-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);

    Config config;
    config.dataDir = folder / "data";
    fs::create_directories(config.dataDir);
    std::vector<std::pair<std::string, std::string>> settings = {
        {"ZANDEL_TRUSTED_PROXIES", "127.0.0.1"}};
    // The same URL goes to this process and to the instances, so the service finds the account
    // that is seeded here.
    if (setup.databaseUrl) {
        config.databaseUrl = *setup.databaseUrl;
        settings.emplace_back("ZANDEL_DATABASE_URL", *setup.databaseUrl);
    }
    std::string accountId;
    {
        // The block ends this process's use of the store before an instance opens it. The commits
        // are timed inside it, while no service is competing for the store.
        auto services = makeServices(config);
        accountId = seed(*services);
        result.commits = commitTimes(*services, accountId);
    }

    // The port the clients talk to. With one instance it is the service's own port, so no balancer
    // adds to the times; with more, HAProxy takes it and each instance gets another.
    const unsigned short front = freeLoopbackPort();
    std::vector<unsigned short> ports;
    for (int i = 0; i < setup.instances; ++i) {
        ports.push_back(setup.instances == 1 ? front : freeLoopbackPort());
    }
    if (setup.instances > 1) {
        // Instances behind the balancer accept the host name clients send to it.
        settings.emplace_back("ZANDEL_SERVICE_PUBLIC_HOSTS", "127.0.0.1:" + std::to_string(front));
    }
    std::vector<std::unique_ptr<ServiceProcess>> processes;
    for (unsigned short port : ports) {
        processes.push_back(
            std::make_unique<ServiceProcess>(binary, config.dataDir, port, settings));
        // Waiting inside the loop means that a second instance starts only once the first accepts
        // connections.
        if (!processes.back()->waitUntilListening()) {
            // The log is copied into the result now, because returning destroys the process object
            // that keeps it.
            result.why = "an instance did not start: " + processes.back()->recentLog();
            return result;
        }
    }
    // Declared after processes, so an early return also stops HAProxy before the instances it
    // forwards to.
    std::unique_ptr<Balancer> balancer;
    if (setup.instances > 1) {
        balancer = std::make_unique<Balancer>(folder, front, ports);
        if (!balancer->started() || !waitForPort(front)) {
            result.why = "haproxy did not start";
            return result;
        }
    }

    // The inner function outlives the call that makes it, so it copies path. accountId may be a
    // reference, since it lives in measure until the loads are over.
    const auto read = [&](const char* path) {
        return [path, &accountId](int, int, std::string&) {
            Outgoing outgoing;
            outgoing.target = path;
            outgoing.headers = {{"fw", "yes"}, {"account-id", accountId}};
            return outgoing;
        };
    };
    // The note name is built from the client and its request number, so no two requests of the
    // load send the same one: the fifth request of client 3 saves "Note 3-4".
    const auto write = [&](int client, int n, std::string& body) {
        Outgoing outgoing;
        outgoing.method = "POST";
        outgoing.target = "/api/save_note";
        outgoing.headers = {
            {"fw", "yes"}, {"account-id", accountId}, {"content-type", "application/json"}};
        body =
            nlohmann::json{{"NoteName", "Note " + std::to_string(client) + "-" + std::to_string(n)},
                           {"NoteContent", "A short note of a few words, saved by the bench."},
                           {"Source", "Web"}}
                .dump();
        outgoing.body = {body};
        return outgoing;
    };
    // The figures are thrown away, so first-time work in the service doesn't weigh on the first
    // measured load.
    runLoad(front, kReadClients, 1, read("/api/user")); // warm-up
    result.user = runLoad(front, kReadClients, seconds, read("/api/user"));
    result.chats = runLoad(front, kReadClients, seconds, read("/api/get_chats_for_user"));
    // Writes run last, so both read loads see only the seeded data and not a growing number of
    // notes.
    result.writes = runLoad(front, kWriteClients, seconds, write);
    result.measured = true;
    // The order matters: the balancer stops before its instances, and the instances stop before
    // the folder with their data is deleted.
    balancer.reset();
    processes.clear();
    fs::remove_all(folder);
    return result;
}

// The member pointer picks one of the three loads from both results. The ratio compares rates, so
// 1500 requests per second against a base of 1000 prints 1.50x; it prints 0.00x when the base has
// no rate.
void printRow(const char* what, const SetupResult& result, const Figures SetupResult::*figures,
              const SetupResult& base) {
    const Figures& mine = result.*figures;
    const Figures& theirs = base.*figures;
    std::printf("  %-28s %-40s %9.0f %8.2f %8.2f %9.2fx%s\n", what, result.label.c_str(),
                mine.perSecond(), percentile(mine.milliseconds, 0.5),
                percentile(mine.milliseconds, 0.99),
                theirs.perSecond() > 0 ? mine.perSecond() / theirs.perSecond() : 0.0,
                mine.failures ? (" (" + std::to_string(mine.failures) + " failed)").c_str() : "");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zandel_service_store_bench PATH/TO/zandel-service [--seconds N]\n";
        return 2;
    }
    int seconds = 6;
    // The bound leaves room for a value, so a --seconds at the very end is ignored and the default
    // stays.
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--seconds") {
            // atoi gives 0 for text that is no number, and max lifts that and negative values to
            // one second.
            seconds = std::max(1, std::atoi(argv[++i]));
        }
    }
    zandel::service::log::setQuiet(true);
    initialiseSecrets();

    // SQLite must stay first, because results.front() is the base of the ratios.
    std::vector<Setup> setups = {{"SQLite, one instance", std::nullopt, 1}};
    const char* admin = std::getenv("ZANDEL_TEST_DATABASE_URL");
    std::string skipped;
    if (admin == nullptr || *admin == '\0') {
        skipped = "no ZANDEL_TEST_DATABASE_URL (run through scripts/with_postgres.sh)";
    } else if (std::system("command -v haproxy >/dev/null 2>&1") != 0) {
        skipped = "haproxy is not installed";
    }
    // Depends on the URL alone: without HAProxy the one-instance PostgreSQL setup is still
    // measured, and only the two-instance one is left out.
    if (admin != nullptr && *admin != '\0') {
        for (const char* name : {"zandel_bench_one", "zandel_bench_two"}) {
            // Each setup gets a database of its own, made anew so that no rows of an earlier run
            // slow it down. The two commands are sent separately because PostgreSQL refuses DROP
            // DATABASE and CREATE DATABASE inside a transaction, which a joined string would be.
            adminCommand(admin, std::string("DROP DATABASE IF EXISTS ") + name);
            adminCommand(admin, std::string("CREATE DATABASE ") + name);
        }
        setups.push_back({"PostgreSQL, one instance", databaseUrl(admin, "zandel_bench_one"), 1});
        if (skipped.empty()) {
            setups.push_back({"PostgreSQL, two instances behind HAProxy",
                              databaseUrl(admin, "zandel_bench_two"), 2});
        }
    }

    std::vector<SetupResult> results;
    for (const Setup& setup : setups) {
        // One setup at a time, so they don't compete for the machine.
        results.push_back(measure(setup, argv[1], seconds));
        if (!results.back().measured) {
            std::printf("%s: not measured (%s)\n", setup.label.c_str(), results.back().why.c_str());
        }
    }
    // Taken only after the last push_back, which could move the elements and leave this reference
    // dangling.
    const SetupResult& base = results.front();
    std::printf("%d s per load; reads from %d keep-alive clients, writes (small notes, each one "
                "commit) from %d; ratio: requests per second against SQLite's\n",
                seconds, kReadClients, kWriteClients);
    std::printf("  %-28s %-40s %9s %8s %8s %10s\n", "load", "setup", "req/s", "p50 ms", "p99 ms",
                "vs SQLite");
    for (const auto& [what, figures] :
         {std::pair{"GET /api/user", &SetupResult::user},
          std::pair{"GET get_chats_for_user (50)", &SetupResult::chats},
          std::pair{"POST save_note", &SetupResult::writes}}) {
        for (const SetupResult& result : results) {
            if (result.measured) {
                printRow(what, result, figures, base);
            }
        }
    }
    std::printf("one durable commit (a credit use, in this process, %d in a row):\n", kCommitRuns);
    for (const SetupResult& result : results) {
        // Commits are timed in this process, not through the instances, so the two-instance setup
        // would only repeat the PostgreSQL row. It is recognised by the word "two" in its label,
        // which must stay there.
        if (!result.commits.empty() && result.label.find("two") == std::string::npos) {
            std::printf("  %-40s p50 %.3f ms, p99 %.3f ms\n", result.label.c_str(),
                        percentile(result.commits, 0.5), percentile(result.commits, 0.99));
        }
    }
    if (!skipped.empty()) {
        std::printf("not measured: the two-instance setup (%s)\n", skipped.c_str());
    }
    // One value asks for the average of the last minute only, so a longer run is covered just in
    // its final part. If the call fails, 0 is printed.
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("machine load average during the run: %.1f\n", load[0]);
    return 0;
}
