// The local service under hostile load: how long another account's cheap read
// (GET /api/user) takes while chat streams wait on a silent model, anonymous
// logins hash passwords, large share pages are fetched, a flood of sign-up
// confirmations with random ids arrives, and large bodies are written; the
// service's memory at the peak of large writes and some time after; and the
// rate of small saves. Beside them, measured in the same run: a minimal
// Boost.Beast server (the read floor) and raw SQLite inserts (the write floor).
// Never a test: it only prints.
//
//   zandel_service_load_bench PATH/TO/zandel-service [--seconds N]
//       [--flood-seconds N] [--settle-seconds N]
//
// The bench starts the service itself on a free loopback port with a temporary
// data folder and its own fake language model. Its accounts are written into
// the database before the service starts (so sign-up limits cannot get in the
// way); the two sign-ups whose confirmation it times go through the API, with
// the codes read from the service's log. The service trusts the bench as a
// reverse proxy (ZANDEL_TRUSTED_PROXIES=127.0.0.1), so each simulated client
// has its own address in X-Forwarded-For: per-client limits then treat the
// reader, the confirmations and each attacker as the different people they
// stand for (a service without such limits ignores the header).
#include "service_fake_model.h"
#include "service_floor_server.h"
#include "service_load_client.h"
#include "service_process.h"

#include "core/log.h"
#include "core/secrets.h"
#include "services.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zandel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kChatStreams = 64;
constexpr int kSlowChatStreams = 8;
constexpr int kLoginClients = 16;
constexpr int kShareClients = 8;
constexpr int kFloodClients = 8;
constexpr int kLargeWriters = 16;
constexpr int kSmallWriters = 4;
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kSharedNoteBytes = 20 * kMiB;
constexpr std::size_t kLargeNoteBytes = 24 * kMiB;
// 22.9 × 1,048,576 is 24,012,390.4; the cast drops the fraction, so the limit is 24,012,390 bytes.
constexpr auto kJsonArrayBytes = static_cast<std::size_t>(22.9 * kMiB);
constexpr int kIdleSamples = 1000;
// Keeps the probe from being a load of its own. The 1,000 idle samples spend at least 10 s on
// these pauses, well inside the 30 s that run() allows them.
constexpr auto kProbePause = std::chrono::milliseconds(10);
// Counted anew for each set-up request, not for the set-up as a whole.
constexpr auto kSetupDeadline = std::chrono::seconds(120);

struct Settings {
    std::string binary;
    int loadSeconds = 8;   // each load of reads under load
    int floodSeconds = 25; // the csu2 flood: long enough to pass 100,000 random ids here
    int settleSeconds = 30;
};

// ---- figures ----

struct Sample {
    double milliseconds = 0;
    bool timedOut = false; // still unanswered when the load ended: a lower bound
    bool ok = true;        // answered 200
};

// "; N reads not 200" when some reads were refused or failed.
std::string refusedReads(const std::vector<Sample>& samples) {
    // Reads that timed out are left out here, because percentileText and ratioToIdle already mark
    // them.
    const auto refused = std::count_if(samples.begin(), samples.end(), [](const Sample& sample) {
        return !sample.ok && !sample.timedOut;
    });
    return refused == 0 ? "" : "; " + std::to_string(refused) + " reads not 200";
}

// The p-th percentile of the samples; "> N" when it is an unanswered request.
std::string percentileText(std::vector<Sample> samples, double p) {
    if (samples.empty()) {
        return "-";
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
    // The nearest rank, rounded: for 1,000 samples and p = 0.99 it is 0.99 × 999 + 0.5 = 989.51,
    // so index 989, the 990th smallest. p must lie between 0 and 1, or the index leaves the
    // vector.
    const Sample& at =
        samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5)];
    char text[32];
    std::snprintf(text, sizeof text, "%s%.2f", at.timedOut ? ">" : "", at.milliseconds);
    return text;
}

// The same rank as percentileText, but as a number to calculate with, so a timed-out sample counts
// at the time it had waited so far.
double percentile(std::vector<Sample> samples, double p) {
    // Callers rely on 0 for "no samples": ratioToIdle prints "-" for it, and settle falls back to
    // its 5 ms minimum.
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5)]
        .milliseconds;
}

// How often each answer kind came ("200", "401", "timeout", "200 cut", ...).
class StatusCounts {
public:
    void add(const std::string& label) {
        // The load threads add their answers at the same time, so each access to the map takes the
        // lock.
        std::lock_guard lock(mutex_);
        ++counts_[label];
    }
    int total() {
        std::lock_guard lock(mutex_);
        int sum = 0;
        for (const auto& [label, count] : counts_) {
            sum += count;
        }
        return sum;
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        std::string out;
        // The map keeps its labels sorted, so rows list them in the same order from run to run,
        // for example "200 ×5, timeout ×2".
        for (const auto& [label, count] : counts_) {
            out += (out.empty() ? "" : ", ") + label + " ×" + std::to_string(count);
        }
        return out.empty() ? "none" : out;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> counts_;
};

// Samples the service's resident memory every 10 ms and keeps the peak.
class PeakMemory {
public:
    explicit PeakMemory(pid_t pid)
        : thread_([this, pid] {
              while (!done_) {
                  // Only this thread writes the peak, so reading it and storing the larger value
                  // needs no compare-and-swap.
                  peakKb_ = std::max(peakKb_.load(), residentKilobytes(pid));
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~PeakMemory() { stop(); }
    // May be called twice: largeWrites calls it for the figure and the destructor calls it again,
    // when the joinable check skips the second join. The return waits for the sampler to finish
    // its current sample and sleep, about 10 ms.
    long stop() {
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return peakKb_;
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<long> peakKb_{0};
    // Must stay the last member: members are initialised in the order of their declaration, and
    // the thread reads done_ and peakKb_ as soon as it starts.
    std::thread thread_;
};

// Divides by 1024 and rounds to a whole number, so 2,048 KB reads "2 MB".
std::string megabytes(double kilobytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB", kilobytes / 1024.0);
    return text;
}

// ---- requests ----

using Headers = std::vector<std::pair<std::string, std::string>>;

Outgoing getRequest(std::string target, Headers headers = {}) {
    return {"GET", std::move(target), std::move(headers), {}};
}

// The body comes as a list of views, so that the 16 large writers can share one long content
// string, each adding only a short prefix of its own. The strings behind the views have to outlive
// the request.
Outgoing postRequest(std::string target, Headers headers, std::vector<std::string_view> body = {}) {
    return {"POST", std::move(target), std::move(headers), std::move(body)};
}

// The X-Forwarded-For header of a simulated client at 10.a.b.c.
std::pair<std::string, std::string> clientAddress(int a, int b, int c) {
    return {"X-Forwarded-For",
            "10." + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c)};
}

// Simulated clients: the reader, the set-up, the real confirmations and the
// writers each have an address of their own; attackers get theirs per client
// or per request.
const auto kReaderAddress = clientAddress(1, 0, 1);
const auto kSetupAddress = clientAddress(1, 0, 2);
const auto kWriterAddress = clientAddress(1, 0, 3);

std::pair<std::string, std::string> confirmationAddress(int n) {
    return clientAddress(1, 1, n);
}

std::pair<std::string, std::string> attackerAddress(int group, int index) {
    return clientAddress(2 + group, index / 250, 1 + index % 250);
}

// The address is the writer's whichever account is named, so the sharer's saves during set-up come
// from it too.
Headers jsonHeaders(const std::string& accountId) {
    return {{"account-id", accountId}, {"Content-Type", "application/json"}, kWriterAddress};
}

// Has to be defined before kChatForm, which is built from it when the program starts. chatRequest
// names the same boundary in its Content-Type header; the two must match for the form to be
// parsed.
const std::string kBoundary = "zandel-bench-boundary";
// Each part opens with two dashes and the boundary, and the form ends with the boundary followed
// by two more dashes. It has a single part, the JSON with the message.
const std::string kChatForm = "--" + kBoundary +
                              "\r\nContent-Disposition: form-data; name=\"json_data\"\r\n\r\n"
                              "{\"Message\":\"Tell me a short story.\"}\r\n--" +
                              kBoundary + "--\r\n";

Outgoing chatRequest(const std::string& accountId, const std::string& chatId, int index) {
    return postRequest("/api/send_aichat",
                       {{"account-id", accountId},
                        {"chat-id", chatId},
                        {"Content-Type", "multipart/form-data; boundary=" + kBoundary},
                        clientAddress(200, 0, 1 + index)},
                       {kChatForm});
}

// Uses the service's own generator, so the random ids of the flood have the same form as those
// given to the accounts in createAccounts.
std::string randomHex() {
    return zandel::service::randomIdentifier();
}

// One request during set-up; the answer's JSON, or exits with the service's log.
nlohmann::json setupCall(LoadClient& client, const Outgoing& request, ServiceProcess& service) {
    const Exchange answer = client.send(request, Steady::now() + kSetupDeadline, true);
    // With exceptions switched off, a body that is not JSON gives a discarded value instead of a
    // throw, so it reaches the message below together with the service's log.
    auto json = nlohmann::json::parse(answer.body, nullptr, false);
    if (answer.status != 200 || json.is_discarded()) {
        std::cerr << "set-up request " << request.target << " failed (" << statusLabel(answer)
                  << "): " << answer.body.substr(0, 300) << "\n"
                  << service.recentLog();
        std::exit(1);
    }
    return json;
}

// ---- set-up ----

struct Accounts {
    std::string reader; // the account whose cheap read is timed
    std::string sharer; // owns the 20 MiB shared note
    std::string writer; // large and small saves
    // One account for each silent stream; the position here is also the stream's index and the
    // position of its chat in chats_.
    std::vector<std::string> chatters;
};

// Written straight into the database before the service starts.
Accounts createAccounts(const fs::path& dataDir) {
    zandel::service::Config config;
    config.dataDir = dataDir;
    // Runs the service's own code inside the bench. The object lives only until this function
    // returns, so it is gone before main starts the service on the same folder.
    auto services = zandel::service::makeServices(config);
    const auto create = [&](const std::string& name) {
        zandel::service::Account account;
        account.id = randomHex();
        account.username = name;
        account.email = name + "@bench.example.com";
        // Marks the account as confirmed already, so these accounts need no code from the log.
        account.verified = true;
        account.createdAt = services->clock->nowMillis();
        services->accounts->createVerified(account);
        return account.id;
    };
    Accounts accounts;
    accounts.reader = create("reader");
    accounts.sharer = create("sharer");
    accounts.writer = create("writer");
    // The eight slow streams reuse the first eight of these accounts.
    for (int i = 0; i < kChatStreams; ++i) {
        accounts.chatters.push_back(create("chatter" + std::to_string(i)));
    }
    return accounts;
}

// Markdown of about `bytes` bytes: lists, emphasis and code, as notes have.
std::string markdownOfSize(std::size_t bytes) {
    const std::string paragraph = "## A heading of the note\n\nSome words of a paragraph with "
                                  "**bold**, *emphasis* and `code`, and <angle> & brackets.\n\n"
                                  "- an item of a list\n- another item with a [link](https://"
                                  "example.com)\n\n";
    std::string text;
    // The loop overshoots by less than one paragraph, so this reserve spares the large notes any
    // reallocation.
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes) {
        text += paragraph;
    }
    // Cuts the overshoot and may end in the middle of a paragraph. The text is plain ASCII, so no
    // character is split.
    text.resize(bytes);
    return text;
}

// A text that needs no JSON escaping, `bytes` long.
std::string plainWordsOfSize(std::size_t bytes) {
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit ";
    std::string text;
    text.reserve(bytes + words.size());
    while (text.size() < bytes) {
        text += words;
    }
    text.resize(bytes);
    return text;
}

// ---- load phases ----

// A load: `clients` threads, each running `run(index, deadline)`.
struct Load {
    int clients;
    // Must return soon after the deadline, because underLoad joins each thread before it goes on.
    // It may also return earlier, and the reads stop once all of them have.
    std::function<void(int index, Steady::time_point deadline)> run;
};

// Seconds of each finished share-page fetch.
class FetchTimes {
public:
    void add(double seconds) {
        std::lock_guard lock(mutex_);
        seconds_.push_back(seconds);
    }
    std::string text() {
        std::lock_guard lock(mutex_);
        if (seconds_.empty()) {
            return "no fetch finished";
        }
        // Sorts a copy made under the lock, so the recorded order stays as it was.
        std::vector<double> sorted = seconds_;
        std::sort(sorted.begin(), sorted.end());
        char text[96];
        // With an even count this takes the upper of the two middle values: for four fetches,
        // index 2, the third fastest.
        std::snprintf(text, sizeof text, "%zu fetches done, median %.1f s", sorted.size(),
                      sorted[sorted.size() / 2]);
        return text;
    }

private:
    std::mutex mutex_;
    std::vector<double> seconds_;
};

struct Reads {
    std::vector<Sample> samples;
    double settleSeconds = 0; // until a read was quick again after the load
};

// Times the read, one request after another with a short pause, until `until`
// or until every load thread has finished. The last read may be cut short by
// `until`: it counts (as a lower bound) only when it waited longer than every
// answered read, since otherwise it tells nothing new.
std::vector<Sample> probeReads(LoadClient& probe, const Outgoing& read, Steady::time_point until,
                               const std::atomic<int>& running, int maxSamples) {
    // Stops at whichever comes first: the time, the end of the load or maxSamples. The idle probes
    // pass a count that stays at 1, so only time and maxSamples can end them.
    std::vector<Sample> samples;
    while (Steady::now() < until && running > 0 && static_cast<int>(samples.size()) < maxSamples) {
        // The end of the whole phase is also the deadline of this one read, so a read that hangs
        // is cut off there and does not delay the end.
        const Exchange answer = probe.send(read, until);
        samples.push_back({answer.milliseconds, answer.timedOut, answer.status == 200});
        std::this_thread::sleep_for(kProbePause);
    }
    // A single timed-out read stays, since it is all there is to report. With answers of 4 and 9
    // ms, a last read cut off after 6 ms is dropped, while one cut off after 400 ms is kept and
    // shows as ">400.00" if it falls on the percentile.
    if (samples.size() > 1 && samples.back().timedOut) {
        const auto longest = std::max_element(
            samples.begin(), samples.end() - 1,
            [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
        if (longest->milliseconds > samples.back().milliseconds) {
            samples.pop_back();
        }
    }
    return samples;
}

class Bench {
public:
    Bench(Settings settings, ServiceProcess& service, FakeModel& model, unsigned short port,
          Accounts accounts)
        : settings_(std::move(settings)), service_(service), model_(model), port_(port),
          accounts_(std::move(accounts)), probe_(port),
          read_(getRequest("/api/user", {{"account-id", accounts_.reader}, kReaderAddress})) {}

    void run();

private:
    void setUp();
    Reads underLoad(const std::vector<Load>& loads, std::chrono::seconds length);
    double settle();
    void restartService();
    std::string ratioToIdle(const std::vector<Sample>& samples) const;
    void printRow(const std::string& label, const Reads& reads, const std::string& goal,
                  const std::string& what);

    Load chatStreams(int count, StatusCounts& statuses);
    Load anonymousLogins(StatusCounts& statuses);
    Load shareFetches(StatusCounts& statuses, FetchTimes& times);
    void readsUnderLoad();
    void csu2Flood();
    void largeWrites();
    void writeRate();
    std::string confirmSignUp(const std::string& email, double& milliseconds);

    Settings settings_;
    ServiceProcess& service_;
    FakeModel& model_;
    unsigned short port_;
    Accounts accounts_;
    // One client for all timed reads of the service; restartService closes its connection before
    // the process behind it goes away.
    LoadClient probe_;
    // Built in the constructor from accounts_.reader, so it must stay declared after accounts_.
    Outgoing read_;
    // Filled by run() before the first load; ratioToIdle divides by its p99 and settle derives its
    // limit from its median.
    std::vector<Sample> idle_;
    // The chat at position i belongs to accounts_.chatters[i].
    std::vector<std::string> chats_;
    std::string sharePath_;
    std::map<std::string, std::string> pendingSignUps_; // email → account id
    // Numbers the addresses of the confirmations. The idle one comes first and the one in the
    // flood second, the order in which setUp signed them up, so each confirmation comes from the
    // address of its own sign-up.
    int confirmations_ = 0;
    long freshKb_ = 0; // just started
    long idleKb_ = 0;  // after set-up (which saved and shared a 20 MiB note)
};

// Prepares through the API what the loads use later: a chat for each chatter, the shared page and
// two pending sign-ups. Runs once, before the idle reads; a call that fails ends the bench inside
// setupCall.
void Bench::setUp() {
    LoadClient client(port_);
    for (const std::string& chatter : accounts_.chatters) {
        chats_.push_back(setupCall(
            client, postRequest("/api/start_aichat", {{"account-id", chatter}, kSetupAddress}),
            service_)["ChatID"]);
    }
    // The shared note: saved as a note, then shared with the same text.
    const std::string note = markdownOfSize(kSharedNoteBytes);
    // The inner pairs each start with a string, so the library builds an object and not an array.
    // Writing it out escapes the note's line breaks, which makes the body somewhat longer than 20
    // MiB.
    const std::string saved = nlohmann::json{{"NoteName", "Shared"}, {"NoteContent", note}}.dump();
    setupCall(client, postRequest("/api/save_note", jsonHeaders(accounts_.sharer), {saved}),
              service_);
    const std::string share = nlohmann::json{{"title", "Shared"}, {"content", note}}.dump();
    const auto shareId = setupCall(
        client,
        postRequest("/api/create_document_share_id", jsonHeaders(accounts_.sharer), {share}),
        service_)["DocumentShareID"];
    sharePath_ = "/zandel/share_doc/" + shareId.get<std::string>();
    // Two sign-ups through the API, confirmed later (idle and during the flood).
    int signUp = 0;
    for (const char* name : {"confirmed-idle", "confirmed-in-flood"}) {
        const std::string email = std::string(name) + "@bench.example.com";
        const auto answer = setupCall(client,
                                      postRequest("/api/csu", {{"n-un", name},
                                                               {"n-pw", "a long bench password"},
                                                               {"n-em", email},
                                                               confirmationAddress(++signUp)}),
                                      service_);
        // The answer's Message holds the new account's id. Confirming takes both this id and the
        // code from the log, so confirmSignUp looks it up here by email.
        pendingSignUps_[email] = answer["Message"].get<std::string>();
    }
}

// Runs the loads side by side, times reads while they last, joins their threads and waits for the
// service to calm down. The deadline is fixed before the threads start, so with the default 8 s
// the reads get about 7.5 s after the half-second start.
Reads Bench::underLoad(const std::vector<Load>& loads, std::chrono::seconds length) {
    const auto deadline = Steady::now() + length;
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    for (const Load& load : loads) {
        for (int i = 0; i < load.clients; ++i) {
            // Counted here and not inside the thread, so the count cannot be 0 merely because the
            // threads have not started yet; probeReads would take that for a finished load.
            ++running;
            // The thread holds references to the load and to the counter. Both stay valid, since
            // the threads are joined before this function returns.
            threads.emplace_back([&load, i, deadline, &running] {
                load.run(i, deadline);
                --running;
            });
        }
    }
    // Let the load get going before timing reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Reads reads;
    // The sample limit is 1,073,741,824, which is to say none: the deadline or the end of the load
    // stops the probe.
    reads.samples = probeReads(probe_, read_, deadline, running, 1 << 30);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Comes after the joins, so the bench's own load threads have stopped and only the work left
    // in the service can slow the read.
    reads.settleSeconds = settle();
    return reads;
}

// Ends what the load left behind (held model answers) and waits until the
// read is quick again, so the next load starts on a quiet service.
double Bench::settle() {
    // Leaves the model in Instant mode, so a load that needs another mode has to set it anew
    // before it calls underLoad.
    model_.setMode(ModelMode::Instant);
    const auto start = Steady::now();
    // Quick means up to three times the idle median, but at least 5 ms: a median of 1 ms gives 5
    // ms, and one of 2 ms gives 6 ms. The minimum keeps small jitter on a fast machine from
    // counting as slow.
    const double quick = std::max(5.0, 3 * percentile(idle_, 0.5));
    // Gives up after two minutes, so a service that stays slow cannot stop the bench; the row then
    // shows 120 s or a little more.
    while (Steady::now() - start < std::chrono::seconds(120)) {
        const Exchange answer = probe_.send(read_, Steady::now() + std::chrono::seconds(5));
        // Any complete answer counts, whatever its status, since only the speed matters here.
        if (answer.complete && answer.milliseconds < quick) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::chrono::duration<double>(Steady::now() - start).count();
}

Load Bench::chatStreams(int count, StatusCounts& statuses) {
    // The counts are held by reference and must outlive the run; the callers keep them in the
    // block that also calls underLoad.
    return {count, [this, &statuses](int index, Steady::time_point deadline) {
                LoadClient client(port_);
                // The same message is sent again and again in the same chat. The index must be
                // below the 64 chats made in setUp.
                const Outgoing request =
                    chatRequest(accounts_.chatters[index], chats_[index], index);
                while (Steady::now() < deadline) {
                    // The deadline is that of the whole load, so a stream the silent model never
                    // answers ends there and adds one label to the counts.
                    statuses.add(statusLabel(client.send(request, deadline)));
                }
            }};
}

Load Bench::anonymousLogins(StatusCounts& statuses) {
    return {kLoginClients, [this, &statuses](int index, Steady::time_point deadline) {
                LoadClient client(port_);
                for (int n = 0; Steady::now() < deadline; ++n) {
                    const std::string email = "nobody-" + std::to_string(index) + "-" +
                                              std::to_string(n) + "-" + randomHex().substr(0, 8) +
                                              "@unknown.example.net";
                    statuses.add(statusLabel(
                        client.send(postRequest("/api/login", {{"un", email},
                                                               {"pw", "a wrong password"},
                                                               attackerAddress(0, index)}),
                                    deadline)));
                }
            }};
}

Load Bench::shareFetches(StatusCounts& statuses, FetchTimes& times) {
    return {kShareClients, [this, &statuses, &times](int index, Steady::time_point deadline) {
                LoadClient client(port_);
                while (Steady::now() < deadline) {
                    const Exchange answer =
                        client.send(getRequest(sharePath_, {attackerAddress(1, index)}), deadline);
                    statuses.add(statusLabel(answer));
                    // Fetches cut off by the deadline appear among the statuses but not among the
                    // times, so the median covers whole pages only.
                    if (answer.complete) {
                        times.add(answer.milliseconds / 1000);
                    }
                }
            }};
}

// The reads' p99 ÷ the idle p99; "≥" when some read was left unanswered.
std::string Bench::ratioToIdle(const std::vector<Sample>& samples) const {
    const double idleP99 = percentile(idle_, 0.99);
    // Guards the division: without idle samples the percentile is 0.
    if (samples.empty() || idleP99 <= 0) {
        return "-";
    }
    // One timed-out read is enough for the mark, even if it does not fall on the p99 itself. With
    // an idle p99 of 2 ms, a p99 of 9 ms gives "4.5×", or "≥4.5×" with the mark.
    const bool unanswered = std::any_of(samples.begin(), samples.end(),
                                        [](const Sample& sample) { return sample.timedOut; });
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%s%.1f×", unanswered ? "≥" : "",
                  percentile(samples, 0.99) / idleP99);
    return ratio;
}

void Bench::printRow(const std::string& label, const Reads& reads, const std::string& goal,
                     const std::string& what) {
    const std::string ratio = ratioToIdle(reads.samples);
    // Stays empty for the idle row, which had no load to settle from.
    char settle[16] = "";
    if (reads.settleSeconds > 0) {
        std::snprintf(settle, sizeof settle, "%.1f", reads.settleSeconds);
    }
    std::printf("%-44s %10s %10s %6zu %10s %6s %7s  %s\n", label.c_str(),
                percentileText(reads.samples, 0.5).c_str(),
                percentileText(reads.samples, 0.99).c_str(), reads.samples.size(), ratio.c_str(),
                goal.c_str(), settle, (what + refusedReads(reads.samples)).c_str());
    // Shows each row as soon as its load is over, also when the output goes to a file or a pipe.
    std::fflush(stdout);
}

// Takes one load after another, each with counts of its own. Loads with chat streams set the
// model's mode first, since settle put it back to Instant after the load before.
void Bench::readsUnderLoad() {
    const auto length = std::chrono::seconds(settings_.loadSeconds);
    std::printf("\nGET /api/user of another account, one request at a time, while each load runs "
                "for %d s\n(\">\": still unanswered when the load ended; settle: seconds until a "
                "read was quick again)\n",
                settings_.loadSeconds);
    std::printf("%-44s %10s %10s %6s %10s %6s %7s  %s\n", "load", "p50 ms", "p99 ms", "reads",
                "p99÷idle", "goal", "settle", "what the load got");
    {
        // Puts the samples already taken by run() into the table's first row; no new reads are
        // made.
        Reads idle;
        idle.samples = idle_;
        printRow("idle", idle, "", "");
    }
    {
        StatusCounts chats;
        model_.setMode(ModelMode::Silent);
        const Reads reads = underLoad({chatStreams(kChatStreams, chats)}, length);
        printRow("(a) 64 chat streams, silent model", reads, "", "chat: " + chats.text());
    }
    {
        StatusCounts chats;
        model_.setMode(ModelMode::Slow);
        const Reads reads = underLoad({chatStreams(kSlowChatStreams, chats)}, length);
        printRow("(a) 8 chat streams, model slow (5 s)", reads, "", "chat: " + chats.text());
    }
    {
        StatusCounts logins;
        const Reads reads = underLoad({anonymousLogins(logins)}, length);
        printRow("(b) 16 anonymous login clients", reads, "", "login: " + logins.text());
    }
    {
        StatusCounts shares;
        FetchTimes times;
        const Reads reads = underLoad({shareFetches(shares, times)}, length);
        printRow("(c) 8 clients fetching a 20 MiB share page", reads, "",
                 "share: " + shares.text() + "; " + times.text());
    }
    {
        StatusCounts chats, logins, shares;
        FetchTimes times;
        model_.setMode(ModelMode::Silent);
        // 64 streams, 16 logins and 8 fetches make 88 threads at once, with the same addresses and
        // accounts as in the single loads.
        const Reads reads = underLoad({chatStreams(kChatStreams, chats), anonymousLogins(logins),
                                       shareFetches(shares, times)},
                                      length);
        // The goal is only printed beside the ratio; nothing compares the two.
        printRow("(d) a (silent) + b + c together", reads, "≤3×",
                 "chat: " + chats.text() + "; login: " + logins.text() +
                     "; share: " + shares.text() + "; " + times.text());
    }
}

// Confirms a sign-up made during set-up with its logged code; the status text.
std::string Bench::confirmSignUp(const std::string& email, double& milliseconds) {
    const auto code = service_.signUpCode(email, std::chrono::seconds(10));
    // Leaves milliseconds untouched, so the caller's 0 is printed together with this text.
    if (!code) {
        return "no code in the log";
    }
    LoadClient client(port_);
    // Sent from a new client with its own 30 s deadline, so a confirmation begun two seconds
    // before the flood ends can still be timed in full after it.
    const Exchange answer =
        client.send(postRequest("/api/csu2", {{"account-id", pendingSignUps_[email]},
                                              {"uic", *code},
                                              confirmationAddress(++confirmations_)}),
                    Steady::now() + std::chrono::seconds(30));
    milliseconds = answer.milliseconds;
    return statusLabel(answer);
}

// Times one real confirmation on the quiet service, then a second one inside a flood of made-up
// ones, while the reader's request is timed as in the other loads.
void Bench::csu2Flood() {
    double idleMs = 0;
    const std::string idleStatus = confirmSignUp("confirmed-idle@bench.example.com", idleMs);

    const int seconds = settings_.floodSeconds;
    // Sized once and never grown, because atomics cannot be moved. The flood threads count into it
    // without a lock.
    std::vector<std::atomic<int>> perSecond(static_cast<std::size_t>(seconds) + 1);
    const auto start = Steady::now();
    StatusCounts flood;
    const Load floodLoad{
        kFloodClients, [&](int index, Steady::time_point deadline) {
            LoadClient client(port_);
            // The client's index picks the address group, so client 0 sends from 10.4 and client 7
            // from 10.11. Since 62,500 is 250 × 250, the addresses start over just before the
            // third number would reach 250.
            for (int n = 0; Steady::now() < deadline; ++n) {
                // A new random id from a new address each time (many machines).
                const Exchange answer =
                    client.send(postRequest("/api/csu2", {{"account-id", randomHex()},
                                                          {"uic", "123456"},
                                                          attackerAddress(2 + index, n % 62500)}),
                                deadline);
                flood.add(statusLabel(answer));
                const auto second =
                    std::chrono::duration_cast<std::chrono::seconds>(Steady::now() - start).count();
                // An answer that arrives 3.4 s after the start counts in slot 3. One that comes
                // after the last full second is left out here but still appears in the total.
                if (answer.complete && second < seconds) {
                    ++perSecond[static_cast<std::size_t>(second)];
                }
            }
        }};
    // The real confirmation two seconds before the flood ends.
    double floodMs = 0;
    // Written by the confirmation's thread and read after underLoad has joined it, so neither this
    // nor floodMs needs a lock.
    std::string floodStatus;
    const Load confirmation{1, [&](int, Steady::time_point deadline) {
                                // With the default 25 s this wakes 23 s in. parseArguments allows
                                // no flood under 4 s, so at least two seconds of flood come before
                                // it.
                                std::this_thread::sleep_until(deadline - std::chrono::seconds(2));
                                floodStatus =
                                    confirmSignUp("confirmed-in-flood@bench.example.com", floodMs);
                            }};
    // Nine load threads run together. The confirmation keeps the count above 0 until it has
    // finished, though the reads end at the deadline anyway.
    const Reads reads = underLoad({floodLoad, confirmation}, std::chrono::seconds(seconds));
    printRow("(e) csu2 flood, random ids, " + std::to_string(kFloodClients) + " clients", reads,
             "≤2×", "csu2: " + flood.text());
    const int total = flood.total();
    std::printf("    csu2 answers per second, second by second (%d in all, each a new random "
                "id):\n     ",
                total);
    for (int second = 0; second < seconds; ++second) {
        std::printf(" %d", perSecond[static_cast<std::size_t>(second)].load());
    }
    std::printf("\n");
    std::printf("    a real sign-up confirmation: idle %.1f ms (%s), 2 s before the flood ended "
                "%.1f ms (%s)\n",
                idleMs, idleStatus.c_str(), floodMs, floodStatus.c_str());
}

// The probe's connection ends with the old process, so it is closed first. The accounts and their
// notes stay, since the data folder is not touched here.
void Bench::restartService() {
    probe_.close();
    service_.restart();
    if (!service_.waitUntilListening()) {
        std::cerr << "zandel-service did not start again\n" << service_.recentLog();
        std::exit(1);
    }
}

void Bench::largeWrites() {
    std::printf("\nLarge writes, each on a freshly started service (reads timed meanwhile as "
                "above; memory sampled every 10 ms; growth: peak minus the fresh service's RSS)\n");
    std::printf("%-44s %10s %10s %6s %10s %9s %10s %11s %13s  %s\n", "load", "p50 ms", "p99 ms",
                "reads", "p99÷idle", "fresh RSS", "peak RSS", "peak÷flight", "growth÷flight",
                "statuses");
    const auto length = std::chrono::seconds(120); // ends when the writes end
    // Runs one load on a fresh service and prints its row; the fresh RSS.
    const auto row = [&](const std::string& label, const std::vector<Load>& loads,
                         std::size_t bytesInFlight, StatusCounts& statuses) {
        restartService();
        // Read after the restart and before the load, as the base for the growth. The pid is asked
        // for again instead of kept, because the restart may have changed it.
        const long freshKb = residentKilobytes(service_.pid());
        PeakMemory peak(service_.pid());
        const Reads reads = underLoad(loads, length);
        // underLoad includes the settling time, so the peak also covers what the service does just
        // after the last write.
        const long peakKb = peak.stop();
        const std::string ratio = ratioToIdle(reads.samples);
        // For 16 notes of 24 MiB this is 384 MiB. A peak of 800 MiB over a fresh 32 MiB then
        // prints 2.08 for the peak and 768 / 384 = 2.00 for the growth.
        const double flight = static_cast<double>(bytesInFlight);
        std::printf("%-44s %10s %10s %6zu %10s %9s %10s %11.2f %13.2f  %s\n", label.c_str(),
                    percentileText(reads.samples, 0.5).c_str(),
                    percentileText(reads.samples, 0.99).c_str(), reads.samples.size(),
                    ratio.c_str(), megabytes(static_cast<double>(freshKb)).c_str(),
                    megabytes(static_cast<double>(peakKb)).c_str(),
                    static_cast<double>(peakKb) * 1024 / flight,
                    static_cast<double>(peakKb - freshKb) * 1024 / flight,
                    (statuses.text() + refusedReads(reads.samples)).c_str());
        std::fflush(stdout);
        return freshKb;
    };

    // 16 notes of 24 MiB each (the whole body), saved at once.
    const std::string content = plainWordsOfSize(kLargeNoteBytes - 64);
    std::vector<std::string> prefixes;
    const std::string suffix = "\"}";
    for (int i = 0; i < kLargeWriters; ++i) {
        // Prefix and suffix take 61 of the 64 bytes kept free above, 59 and 2, so three dots go to
        // the end of the name: "Large note 100...". Numbering from 100 keeps the names equally
        // long and distinct, so each writer saves a note of its own. A longer prefix needs more
        // than 64 free bytes, or the unsigned subtraction wraps around. The first quote followed
        // by a comma is the one that ends the name.
        std::string prefix = "{\"NoteName\":\"Large note " + std::to_string(100 + i) +
                             "\",\"Source\":\"Web\",\"NoteContent\":\"";
        // Pads the name so every body is exactly 24 MiB.
        prefix.insert(prefix.find("\","),
                      kLargeNoteBytes - content.size() - suffix.size() - prefix.size(), '.');
        prefixes.push_back(std::move(prefix));
    }
    // Takes the account id by value, since the second call passes a temporary. The shared texts
    // are held by reference and live until the end of largeWrites.
    const auto largeSaves = [&](StatusCounts& statuses, const std::string& accountId) {
        return Load{
            kLargeWriters, [this, &content, &prefixes, &suffix, &statuses,
                            accountId](int index, Steady::time_point deadline) {
                LoadClient client(port_);
                // One save per client and no loop: when the last writer returns, the running count
                // drops to 0 and the timed reads end with it.
                statuses.add(statusLabel(client.send(
                    postRequest("/api/save_note", jsonHeaders(accountId),
                                {prefixes[static_cast<std::size_t>(index)], content, suffix}),
                    deadline)));
            }};
    };
    StatusCounts own;
    const long freshKb =
        row("(f) 16 × 24 MiB notes at once, one account", {largeSaves(own, accounts_.writer)},
            kLargeNoteBytes * kLargeWriters, own);
    std::this_thread::sleep_for(std::chrono::seconds(settings_.settleSeconds));
    // Must be read before the next row, which restarts the service and with it loses the memory
    // being looked at.
    const long settledKb = residentKilobytes(service_.pid());
    std::printf("    RSS %d s after these notes: %s, %.1f× the fresh service's %s\n",
                settings_.settleSeconds, megabytes(static_cast<double>(settledKb)).c_str(),
                static_cast<double>(settledKb) / static_cast<double>(freshKb),
                megabytes(static_cast<double>(freshKb)).c_str());
    StatusCounts unknown;
    // Sends the same 384 MiB for an id that no account has, which shows what the service spends on
    // bodies it has no account for.
    row("(f) the same with an unknown account id", {largeSaves(unknown, randomHex())},
        kLargeNoteBytes * kLargeWriters, unknown);

    // One JSON array of empty objects: small text, many values once parsed.
    std::string array = "[{}";
    array.reserve(kJsonArrayBytes);
    // The 4 bytes are the three of ",{}" and the closing bracket, so the finished text never
    // passes the limit. It comes to 24,012,388 bytes with 8,004,129 empty objects.
    while (array.size() + 4 <= kJsonArrayBytes) {
        array += ",{}";
    }
    array += "]";
    StatusCounts arrayStatuses;
    // A single writer, so the bytes in flight are just the length of this one text.
    row("(f) one 22.9 MiB JSON array [{},{},…]",
        {Load{1,
              [&](int, Steady::time_point deadline) {
                  LoadClient client(port_);
                  arrayStatuses.add(statusLabel(client.send(
                      postRequest("/api/save_note", jsonHeaders(accounts_.writer), {array}),
                      deadline)));
              }}},
        array.size(), arrayStatuses);
}

// ---- the write rate and its floor ----

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Inserts of 1 KB rows, each its own transaction, in WAL mode, for about two seconds.
double sqliteInsertsPerSecond(const fs::path& file, const char* synchronous) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(raw);
        return 0;
    }
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    // The caller's word goes straight into the SQL. In WAL mode NORMAL leaves syncing to the
    // checkpoints, while FULL also syncs the log after each commit, which is why the two floors
    // can differ widely.
    const std::string setup = std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = ") +
                              synchronous +
                              "; CREATE TABLE notes (account TEXT, name TEXT, content TEXT, "
                              "created INTEGER, PRIMARY KEY (account, name));";
    sqlite3_exec(db.get(), setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* rawStatement = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO notes VALUES (?, ?, ?, ?)", -1, &rawStatement,
                       nullptr);
    // Declared after db and so destroyed before it: sqlite3_close refuses to close a connection
    // that still has an open statement.
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert(rawStatement);
    const std::string content = markdownOfSize(1000);
    const auto start = Steady::now();
    int rows = 0;
    // No BEGIN is issued, so SQLite commits each insert by itself.
    while (Steady::now() - start < std::chrono::seconds(2)) {
        // Account and name form the primary key and the account is the same throughout, so the
        // rising number keeps each insert from clashing with an earlier one.
        const std::string name = "Note " + std::to_string(rows);
        sqlite3_bind_text(insert.get(), 1, "account", -1, SQLITE_STATIC);
        // Has SQLite take a copy, because the name is gone at the end of each turn; the account
        // and the content outlive the loop and are bound without one.
        sqlite3_bind_text(insert.get(), 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 3, content.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert.get(), 4, rows);
        // A failed insert makes the whole result 0, the same as a file that cannot be opened, so
        // no rate is given for a partial run.
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            return 0;
        }
        // Readies the statement to run again; the bindings stay until the next turn replaces them.
        sqlite3_reset(insert.get());
        ++rows;
    }
    return rows / std::chrono::duration<double>(Steady::now() - start).count();
}

// Measures the service's rate first and SQLite's afterwards, so that the two do not compete for
// the disk.
void Bench::writeRate() {
    constexpr auto kLength = std::chrono::seconds(3);
    const std::string content = markdownOfSize(1000);
    StatusCounts statuses;
    std::atomic<int> saved{0};
    std::vector<std::thread> writers;
    // Set before the threads start, so the time they take to start and connect counts against the
    // rate.
    const auto deadline = Steady::now() + kLength;
    for (int w = 0; w < kSmallWriters; ++w) {
        writers.emplace_back([&, w] {
            LoadClient client(port_);
            for (int n = 0; Steady::now() < deadline; ++n) {
                // The two numbers in the name make it new for each save, so no save overwrites an
                // earlier note. The 1,000 bytes of content grow a little when their line breaks
                // are escaped.
                const std::string body = nlohmann::json{
                    {"NoteName", "Small " + std::to_string(w) + "-" + std::to_string(n)},
                    {"NoteContent", content}}.dump();
                const Exchange answer = client.send(
                    postRequest("/api/save_note", jsonHeaders(accounts_.writer), {body}), deadline);
                statuses.add(statusLabel(answer));
                // Only answers of 200 count towards the rate; others still appear in the printed
                // statuses.
                saved += answer.status == 200 ? 1 : 0;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    // Divides by the planned 3 s and not by the time measured: 6,000 saves give 2,000/s.
    const double rate = saved / std::chrono::duration<double>(kLength).count();

    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zandel-sqlite-floor-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    // The two settings use separate files, so the second run also starts with an empty table.
    const double normal = sqliteInsertsPerSecond(folder / "normal.sqlite3", "NORMAL");
    const double full = sqliteInsertsPerSecond(folder / "full.sqlite3", "FULL");
    fs::remove_all(folder);
    std::printf("\nWrite rate: small save_note (1 KB, new note each), %d clients for %lld s: "
                "%.0f saves/s (%s)\n",
                kSmallWriters, static_cast<long long>(kLength.count()), rate,
                statuses.text().c_str());
    std::printf("    floor, raw SQLite insert of a 1 KB row in WAL mode, one transaction each: "
                "%.0f/s with synchronous=NORMAL, %.0f/s with FULL\n",
                normal, full);
}

// The order matters: memory is read before setUp changes it, the idle reads come before whatever
// is compared with them, and the flood needs the sign-ups made in setUp. largeWrites restarts the
// service for each row, so writeRate runs on the service that its last row started.
void Bench::run() {
    freshKb_ = residentKilobytes(service_.pid());
    setUp();
    // The idle figures: the service, and the minimal Beast server on the same client.
    std::atomic<int> always{1};
    // Taken after setUp, so the idle reads already meet a database that holds the large note.
    idle_ =
        probeReads(probe_, read_, Steady::now() + std::chrono::seconds(30), always, kIdleSamples);
    idleKb_ = residentKilobytes(service_.pid());
    std::vector<Sample> floor;
    {
        FloorServer server;
        LoadClient client(server.port());
        floor = probeReads(client, getRequest("/api/user"),
                           Steady::now() + std::chrono::seconds(30), always, kIdleSamples);
        // Must come before the server is destroyed: its thread sits in a read on this connection
        // and gets back to the accept, where it can stop, only when that read ends.
        client.close();
    }
    std::printf("floor, a minimal Boost.Beast server answering the same size: p50 %s ms, p99 %s "
                "ms (%zu reads)\n",
                percentileText(floor, 0.5).c_str(), percentileText(floor, 0.99).c_str(),
                floor.size());
    std::printf("service RSS: %s just started, %s idle after set-up (a 20 MiB note saved and "
                "shared)\n",
                megabytes(static_cast<double>(freshKb_)).c_str(),
                megabytes(static_cast<double>(idleKb_)).c_str());
    readsUnderLoad();
    csu2Flood();
    largeWrites();
    writeRate();
    double load[1] = {0};
    // Asks for the first figure only, the average over the last minute, so it mostly reflects the
    // final phases.
    getloadavg(load, 1);
    std::printf("\nmachine load average at the end: %.1f; service log lines: %ld\n", load[0],
                service_.logLines());
}

bool parseArguments(int argc, char** argv, Settings& settings) {
    // Expects the binary first and then pairs of an option and its value.
    if (argc < 2) {
        return false;
    }
    settings.binary = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        // Text that is not a number becomes 0, so "--seconds abc" is refused below, while the
        // settle time takes 0 as "do not wait".
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0 && name != "--settle-seconds") {
            return false;
        }
        if (name == "--seconds") {
            settings.loadSeconds = value;
        } else if (name == "--flood-seconds") {
            // Raises shorter floods to 4 s, because the real confirmation starts two seconds
            // before the end and needs some flood ahead of it.
            settings.floodSeconds = std::max(value, 4);
        } else if (name == "--settle-seconds") {
            settings.settleSeconds = std::max(value, 0);
        } else {
            return false;
        }
    }
    // The program, the binary and the pairs make an even count. An option without its value, as in
    // argc = 3, never enters the loop and is refused here.
    return argc % 2 == 0;
}

} // namespace

// Returns 2 for wrong arguments, 1 when the service does not start and 0 after a full run,
// whatever the figures were.
int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        std::cerr << "usage: zandel_service_load_bench PATH/TO/zandel-service [--seconds N] "
                     "[--flood-seconds N] [--settle-seconds N]\n";
        return 2;
    }
    zandel::service::log::setQuiet(true);
    zandel::service::initialiseSecrets();
    char pattern[] = "/tmp/zandel-service-load-bench-XXXXXX";
    const fs::path dataDir = ::mkdtemp(pattern);
    // Must be finished before the service is started below, which then finds the accounts in its
    // folder.
    Accounts accounts = createAccounts(dataDir);

    // Created before the service, whose settings need its port, and outside the inner block, so it
    // still answers while the service is being ended.
    FakeModel model;
    const unsigned short port = freeLoopbackPort();
    int status = 0;
    {
        // The block ends this object before the data folder is removed. The model timeout of 600 s
        // is far longer than the default loads, so a silent model is not given up on while one of
        // them runs.
        ServiceProcess service(
            settings.binary, dataDir, port,
            {{"ZANDEL_LLM_BASE_URL", "http://127.0.0.1:" + std::to_string(model.port()) + "/v1"},
             {"ZANDEL_LLM_TIMEOUT", "600"},
             {"ZANDEL_TRUSTED_PROXIES", "127.0.0.1"}});
        if (!service.started() || !service.waitUntilListening()) {
            std::cerr << "zandel-service did not start\n" << service.recentLog();
            status = 1;
        } else {
            std::printf("zandel-service load bench: %s on port %d (pid %d), 2 cores shared\n",
                        settings.binary.c_str(), port, service.pid());
            // Holds references to the service and the model, so it has to be destroyed before
            // both.
            Bench bench(settings, service, model, port, std::move(accounts));
            bench.run();
        }
    }
    fs::remove_all(dataDir);
    return status;
}
