// Relay overhead of the streamed chat answer: a fake model endpoint sends one
// word every 2 ms; a client reads the words once straight from the endpoint (the
// floor) and once through zandel-service's POST /api/send_aichat. Each word
// carries its number, so its arrival is matched with the moment the endpoint
// sent it; the difference of the two latencies is what the relay adds per chunk.
#include "core/config.h"
#include "core/log.h"
#include "core/secrets.h"
#include "http/router.h"
#include "http/server.h"
#include "services.h"

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zandel::service;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// At 2 ms a word, one stream lasts at least 800 ms.
constexpr int kWords = 400;
constexpr auto kPace = std::chrono::milliseconds(2);
// Each run reads one direct and one relayed stream, so each side collects up to 3 * 400 = 1,200
// latencies.
constexpr int kRuns = 3;

// Times at which the endpoint sent word i of the current stream.
std::vector<SteadyClock::time_point> sentAt(kWords);

// Streams kWords delta events, one per write, then [DONE], to every request.
class PacedModel {
public:
    // Port 0 lets the system pick a free port, which port() reports. The thread starts in the
    // constructor body, when every member is initialised, including stopping_, which is declared
    // after thread_.
    PacedModel() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this] { serve(); });
    }
    // The thread may be blocked in accept, so the destructor raises the flag and then connects to
    // its own port to wake it. The flag has to come first: otherwise serve could take the waking
    // connection for a client and stream to it.
    ~PacedModel() {
        stopping_ = true;
        boost::system::error_code ignored;
        tcp::socket waker(io_);
        waker.connect(acceptor_.local_endpoint(), ignored);
        thread_.join();
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    // Serves one connection at a time, start to finish, so a single sentAt table is enough for the
    // stream in progress.
    void serve() {
        while (!stopping_) {
            tcp::socket socket(io_);
            boost::system::error_code error;
            acceptor_.accept(socket, error);
            if (error || stopping_) {
                return;
            }
            // Read the request head and body (the body length is small and not needed).
            asio::streambuf request;
            asio::read_until(socket, request, "\r\n\r\n", error);
            // Without this, Nagle's algorithm could hold small events back until earlier ones are
            // acknowledged, and that delay would count as latency.
            socket.set_option(tcp::no_delay(true));
            asio::write(socket,
                        asio::buffer(std::string("HTTP/1.1 200 OK\r\nContent-Type: "
                                                 "text/event-stream\r\nConnection: close\r\n\r\n")),
                        error);
            // A write error, such as a client that has gone, ends the stream early.
            for (int i = 0; i < kWords && !error; ++i) {
                std::this_thread::sleep_for(kPace);
                // The space after the number is what tells the reader that all digits have
                // arrived.
                const std::string event = "data: {\"choices\":[{\"delta\":{\"content\":\"w" +
                                          std::to_string(i) + " \"}}]}\n\n";
                // Stamped before the write, so the latency covers the sending and the entry is set
                // before a reader can see the word.
                sentAt[static_cast<std::size_t>(i)] = SteadyClock::now();
                asio::write(socket, asio::buffer(event), error);
            }
            asio::write(socket, asio::buffer(std::string("data: [DONE]\n\n")), error);
            // The response has no Content-Length, so closing the connection marks its end;
            // wordLatencies relies on that to stop.
            socket.shutdown(tcp::socket::shutdown_both, error);
        }
    }

    // Members are initialised in declaration order, so the context has to stand before the
    // acceptor built on it.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// Sends `request` to 127.0.0.1:port and returns each word's latency in microseconds.
std::vector<double> wordLatencies(unsigned short port, const std::string& request) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    socket.set_option(tcp::no_delay(true));
    asio::write(socket, asio::buffer(request));
    // -1 marks a word that has not arrived; percentile drops those entries.
    std::vector<double> latencies(kWords, -1);
    std::string buffer;
    std::size_t scanned = 0;
    char chunk[16384];
    boost::system::error_code error;
    while (!error) {
        const std::size_t got = socket.read_some(asio::buffer(chunk), error);
        // One time serves all words of a read, taken before the scan so that searching does not
        // add to their latency.
        const auto now = SteadyClock::now();
        buffer.append(chunk, got);
        // A word is "w" + digits followed by a space or a line end.
        for (std::size_t at = buffer.find('w', scanned); at != std::string::npos;
             at = buffer.find('w', at + 1)) {
            std::size_t end = at + 1;
            while (end < buffer.size() && std::isdigit(static_cast<unsigned char>(buffer[end]))) {
                ++end;
            }
            // The number may continue in the next read. If the data ends in "w12" and "3 "
            // follows, scanning resumes at the same "w" and finds 123 instead of recording 12.
            if (end == buffer.size()) {
                scanned = at; // incomplete: look again after the next read
                break;
            }
            scanned = end;
            // Needs at least one digit and a terminator, so a "w" inside header names or other
            // text is passed over.
            if (end > at + 1 && (buffer[end] == ' ' || buffer[end] == '\n')) {
                const int index = std::stoi(buffer.substr(at + 1, end - at - 1));
                // The range check guards both tables. Only the first arrival counts, so a later
                // repetition of the word in the stream leaves its latency unchanged.
                if (index >= 0 && index < kWords &&
                    latencies[static_cast<std::size_t>(index)] < 0) {
                    latencies[static_cast<std::size_t>(index)] =
                        std::chrono::duration<double, std::micro>(
                            now - sentAt[static_cast<std::size_t>(index)])
                            .count();
                }
            }
        }
    }
    return latencies;
}

// Missing words are removed first, and -1 is returned if nothing remains. The rank is truncated,
// not rounded: 1,200 values at p = 0.99 give 1187.01, so index 1187.
double percentile(std::vector<double> values, double p) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace

int main() {
    log::setQuiet(true);
    initialiseSecrets();
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("zandel-relay-bench-" + randomIdentifier());
    // Created first because its port goes into the configuration, and therefore destroyed last,
    // after the server and services that connect to it.
    PacedModel model;
    Config config;
    config.dataDir = dataDir;
    // Points the service's model calls at the local endpoint, so the relayed stream has the same
    // source as the direct one.
    config.extra["ZANDEL_LLM_BASE_URL"] =
        "http://127.0.0.1:" + std::to_string(model.port()) + "/v1";
    auto services = makeServices(config);
    Account account;
    account.id = randomIdentifier();
    account.username = "Bench";
    account.email = "bench@example.com";
    account.verified = true;
    services->accounts->createVerified(account);
    Router router;
    registerAllRoutes(router);
    Server server(*services, router);
    const auto port = server.start("127.0.0.1", 0);

    const std::string body = "{\"model\":\"x\",\"stream\":true,\"messages\":[]}";
    const std::string direct = "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
    std::vector<double> floor;
    std::vector<double> relayed;
    // The two streams of a run follow one another, never overlapping, because each overwrites
    // sentAt. Alternating them also spreads changes in machine load over both sides.
    for (int run = 0; run < kRuns; ++run) {
        const auto straight = wordLatencies(model.port(), direct);
        floor.insert(floor.end(), straight.begin(), straight.end());

        // A new chat for each run keeps messages of earlier runs out of it.
        const std::string chatId = randomIdentifier();
        services->chats->createThread(account.id, chatId, "", services->clock->nowMillis());
        const std::string boundary = "benchBoundary";
        // In multipart form data, each delimiter is the boundary with two leading dashes, and the
        // last one also has two trailing dashes.
        const std::string form = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"json_data\"\r\n\r\n"
                                 "{\"Message\":\"Count\",\"date\":\"2026-12-15T08:00:00.000Z\"}"
                                 "\r\n--" +
                                 boundary + "--\r\n";
        // Connection: close is essential here, since the reader stops only at the end of the
        // connection; a kept-alive one would leave it waiting after the last word.
        const std::string chat =
            "POST /api/send_aichat HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\naccount-id: " + account.id + "\r\nchat-id: " + chatId +
            "\r\nmessage-type: string\r\nfw: yes\r\n"
            "Content-Type: multipart/form-data; boundary=" +
            boundary + "\r\nConnection: close\r\nContent-Length: " + std::to_string(form.size()) +
            "\r\n\r\n" + form;
        const auto through = wordLatencies(port, chat);
        relayed.insert(relayed.end(), through.begin(), through.end());
    }
    // The server stops before the directory that holds its data is removed.
    server.stop();
    std::filesystem::remove_all(dataDir);

    const double floorP50 = percentile(floor, 0.5);
    const double relayP50 = percentile(relayed, 0.5);
    const double floorP99 = percentile(floor, 0.99);
    const double relayP99 = percentile(relayed, 0.99);
    std::printf("streamed chat relay: %d words per answer, one every %lld ms, %d answers\n", kWords,
                static_cast<long long>(kPace.count()), kRuns);
    std::printf("  floor (straight from the model endpoint): p50 %.0f us, p99 %.0f us\n", floorP50,
                floorP99);
    std::printf("  through send_aichat:                      p50 %.0f us, p99 %.0f us\n", relayP50,
                relayP99);
    // The overhead is the difference of two percentiles, not a percentile of per-word differences.
    // A floor p50 of 60 us and a relayed p50 of 210 us print 0.150 ms and 3.5x. The ratio is 0
    // when the floor is zero or the -1 of an empty result.
    std::printf("  relay overhead per chunk: p50 %.3f ms, p99 %.3f ms (goal under 1 ms); "
                "ratio p50 %.1fx\n",
                (relayP50 - floorP50) / 1000.0, (relayP99 - floorP99) / 1000.0,
                floorP50 > 0 ? relayP50 / floorP50 : 0.0);
    return 0;
}
