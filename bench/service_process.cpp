/*
 * Runs the service as a child process and follows what it writes to standard error. The
 * constructor fixes the arguments and environment once, so a restart launches the same command on
 * the same port. A reader thread takes the log from a pipe and records lines, their count and
 * sign-up codes under mutex_, where the query methods find them. Stopping ends the child first and
 * joins the thread second, because the thread runs until the pipe closes.
 */
#include "service_process.h"

#include <boost/asio.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

extern char** environ;

namespace zandel::bench {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kRecentLines = 30;
constexpr std::string_view kCodeMarker = "sign-up code for ";

// Settings of the bench's own environment that would point the service elsewhere.
bool leftOut(std::string_view entry) {
    // rfind with position 0 tests for a prefix. The first entry has no "=", so it covers a whole
    // family of variables, while the others match one exact name.
    return entry.rfind("ZANDEL_LLM_", 0) == 0 || entry.rfind("ZANDEL_SMTP_URL=", 0) == 0 ||
           entry.rfind("ZANDEL_SERVICE_PORT=", 0) == 0 ||
           entry.rfind("ZANDEL_TRUSTED_PROXIES=", 0) == 0 ||
           entry.rfind("ZANDEL_SERVICE_DATA_DIR=", 0) == 0;
}

} // namespace

unsigned short freeLoopbackPort() {
    net::io_context io;
    // Port 0 lets the system choose a free port. The acceptor closes on return, which releases the
    // port for the service to bind.
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // For "VmRSS:   5120 kB", stol skips the blanks, stops at the unit and gives 5120.
            // Without such a line, or without the process, the result is 0.
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

ServiceProcess::ServiceProcess(const std::string& binary, const std::filesystem::path& dataDir,
                               unsigned short port,
                               const std::vector<std::pair<std::string, std::string>>& settings)
    : arguments_{binary, "--port", std::to_string(port), "--data-dir", dataDir.string()},
      port_(port) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!leftOut(*entry)) {
            environment_.emplace_back(*entry);
        }
    }
    // Not filtered by leftOut, so a caller can set the very variables that were removed above.
    for (const auto& [name, value] : settings) {
        environment_.push_back(name + "=" + value);
    }
    start();
}

void ServiceProcess::start() {
    std::vector<char*> argv;
    for (std::string& argument : arguments_) {
        argv.push_back(argument.data());
    }
    // posix_spawn finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment_) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int logPipe[2];
    if (::pipe(logPipe) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output is discarded and standard error goes into the pipe; the
    // actions run in the order they were added.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, logPipe[0]);
    pid_t pid = 0;
    // argv[0] is used as a path, with no search through PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The bench's own write end is closed right after this. While it stayed open, readLog would
    // never see the end of the pipe and the join in stop would hang.
    posix_spawn_file_actions_destroy(&actions);
    ::close(logPipe[1]);
    if (spawned != 0) {
        ::close(logPipe[0]);
        return;
    }
    pid_ = pid;
    // The descriptor is copied because logPipe is gone once start returns; readLog closes it.
    logReader_ = std::thread([this, fd = logPipe[0]] { readLog(fd); });
}

ServiceProcess::~ServiceProcess() {
    stop();
}

void ServiceProcess::stop() {
    // The check also keeps kill from getting 0 or -1, which address a group of processes instead
    // of one. Since pid_ is reset afterwards, a second stop does nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (logReader_.joinable()) {
        logReader_.join(); // ends when the service's end closes the pipe
    }
}

// Recorded lines, their count and the codes are not cleared, so they carry over to the new
// process.
void ServiceProcess::restart() {
    stop();
    start();
}

bool ServiceProcess::waitUntilListening() const {
    // With connections refused at once, 200 tries 50 ms apart wait about 10 seconds. After a stop
    // the loop ends immediately.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
        net::io_context io;
        tcp::socket socket(io);
        boost::system::error_code error;
        socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), error);
        if (!error) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void ServiceProcess::readLog(int fd) {
    std::string pending;
    char chunk[8192];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        // A read can end in the middle of a line. From "ab\ncd" the line "ab" is recorded, and
        // "cd" waits here for its remainder.
        pending.append(chunk, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Locked line by line and never during the blocking read, so queries are not held up
            // by a silent service.
            std::lock_guard lock(mutex_);
            ++lines_;
            recent_.push_back(line);
            if (recent_.size() > kRecentLines) {
                recent_.pop_front();
            }
            // "... sign-up code for ADDRESS: 123456"
            const auto marker = line.find(kCodeMarker);
            const auto colon = line.rfind(": ");
            if (marker != std::string::npos && colon != std::string::npos &&
                colon > marker + kCodeMarker.size()) {
                const std::size_t start = marker + kCodeMarker.size();
                std::string code;
                for (std::size_t i = colon + 2;
                     i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
                    code += line[i];
                }
                // A newer code for the same address replaces the older one.
                codes_[line.substr(start, colon - start)] = code;
                // Wakes all waiters, since each may be waiting for a different address.
                logged_.notify_all();
            }
        }
    }
    ::close(fd);
}

std::optional<std::string> ServiceProcess::signUpCode(const std::string& email,
                                                      std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a code logged earlier is returned at once. The
    // wait releases mutex_, which lets readLog add the code.
    if (!logged_.wait_for(lock, timeout, [&] { return codes_.count(email) > 0; })) {
        return std::nullopt;
    }
    return codes_[email];
}

std::string ServiceProcess::recentLog() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : recent_) {
        text += line + "\n";
    }
    return text;
}

long ServiceProcess::logLines() {
    std::lock_guard lock(mutex_);
    // Includes lines already dropped from recent_, so the difference between two calls is the
    // number of lines logged in between.
    return lines_;
}

} // namespace zandel::bench
