// The asset server under load, seen from the UI thread: the longest wait of
// a task posted to the UI main loop (what a page's script round trip waits
// on) while the server answers 2,000 requests over 50 connections, beside
// the same wait without load; and the process's open file descriptors after
// 100 closed keep-alive connections, beside the count before them.
// Prints one line: "idle_ms N load_ms N fds_before N fds_after N
// fds_after_timeout N" (2 s after the closes, and after the read timeout).
#include "asset_server.h"
#include "asset_store.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int openFds() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count - 2;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// Sends one request and reads until the answer's end (Content-Length known small).
void request(int fd) {
    static const char text[] =
        "GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n";
    ::send(fd, text, sizeof text - 1, MSG_NOSIGNAL);
    char buffer[65536];
    ::recv(fd, buffer, sizeof buffer, 0);
}

// Longest delay of tasks posted to the UI loop every 2 ms while `busy` runs.
double longestUiWaitMs(const std::function<void()>& busy) {
    GMainContext* ui = g_main_context_default();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        busy();
        done = true;
    });
    double longest = 0;
    while (!done) {
        const auto posted = Clock::now();
        bool ran = false;
        g_main_context_invoke(
            ui,
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &ran);
        while (!ran)
            g_main_context_iteration(ui, TRUE);
        longest = std::max(
            longest, std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    return longest;
}

} // namespace

int main() {
    const zandel::AssetStore store = zandel::builtinAssetStore();
    auto started = zandel::gtk::AssetServer::start(store, "zandel.localhost");
    if (!started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        return 1;
    }
    const int port = (*started)->port();

    const double idle =
        longestUiWaitMs([] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    const double loaded = longestUiWaitMs([port] {
        std::vector<std::thread> clients;
        for (int c = 0; c < 50; ++c)
            clients.emplace_back([port] {
                const int fd = connectTo(port);
                for (int r = 0; r < 40; ++r)
                    request(fd);
                ::close(fd);
            });
        for (auto& client : clients)
            client.join();
    });

    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int before = openFds();
    for (int i = 0; i < 100; ++i) {
        const int fd = connectTo(port);
        request(fd);
        ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int after = openFds();
    // The server's read timeout (15 s) reclaims what the client closed.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    const int reclaimed = openFds();
    std::printf("idle_ms %.2f load_ms %.2f fds_before %d fds_after %d fds_after_timeout %d\n", idle,
                loaded, before, after, reclaimed);
    return 0;
}
