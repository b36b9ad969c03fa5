#pragma once
// A zandel-service started by the service load bench: on a free loopback port
// with the given data folder and settings, its log (standard error) read on a
// thread of its own so the service never blocks on it, and the sign-up codes
// it logs ("sign-up code for ADDRESS: 123456") kept for the bench.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zandel::bench {

// A port that was free a moment ago.
unsigned short freeLoopbackPort();

// Resident memory of a process in KiB (0 once it is gone).
long residentKilobytes(pid_t pid);

class ServiceProcess {
public:
    // Starts `binary`; `settings` are added to this program's environment (the
    // language model and mail settings of that environment are left out).
    ServiceProcess(const std::string& binary, const std::filesystem::path& dataDir,
                   unsigned short port,
                   const std::vector<std::pair<std::string, std::string>>& settings);
    ~ServiceProcess(); // SIGTERM, then waits for the process and its log
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Stops the service and starts it again on the same port and data folder.
    void restart();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // True once the port accepts connections (within 10 s).
    bool waitUntilListening() const;
    // The newest sign-up code logged for `email`, waiting up to `timeout`.
    std::optional<std::string> signUpCode(const std::string& email,
                                          std::chrono::milliseconds timeout);
    // The last lines of the log, to show when something went wrong.
    std::string recentLog();
    long logLines();

private:
    void start();
    void stop();
    void readLog(int fd);

    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    unsigned short port_;
    pid_t pid_ = -1;
    std::thread logReader_;
    std::mutex mutex_;
    std::condition_variable logged_;
    std::map<std::string, std::string> codes_;
    std::deque<std::string> recent_;
    long lines_ = 0;
};

} // namespace zandel::bench
