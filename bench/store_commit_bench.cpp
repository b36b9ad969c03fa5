// The cost of one durable commit on each store: credit records written one after
// the other (one writer) and by eight writers at once, on the SQLite file and, when
// ZANDEL_TEST_DATABASE_URL names a server, on PostgreSQL (fsync on).
//   scripts/with_postgres.sh build-test/bench/zandel_store_commit_bench
#include "core/secrets.h"
#include "store/database.h"
#include "store/pg_database.h"
#include "store/pg_stores.h"
#include "store/sqlite_stores.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace zandel::service;
using Clock = std::chrono::steady_clock;

namespace {

// Median and 95th percentile describe single commits, while the rate covers all writers together.
struct Figures {
    double medianMicros = 0;
    double p95Micros = 0;
    double commitsPerSecond = 0;
};

// `writers` threads each record `perWriter` uses, each its own commit.
Figures measure(AccountStore& accounts, CreditStore& credits, int writers, int perWriter) {
    // Counts the calls, so each one writes to a new account ("bench-1", "bench-2" and so on) that
    // holds no uses from the rounds before. The calls must not overlap, as the counter has no
    // lock.
    static int round = 0;
    const std::string account = "bench-" + std::to_string(++round);
    accounts.createVerified(
        {account, "Bench", account + "@example.com", "", std::nullopt, true, 0});
    // One list for each writer, all made before the threads start. A thread touches only its own
    // list, so no lock is needed and none disturbs the times.
    std::vector<std::vector<double>> latencies(writers);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i) {
                const auto before = Clock::now();
                credits.recordUse(account, {i, 0.5, "bench"});
                latencies[w].push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Wall time from before the first thread starts until the last one ends, not the sum of the
    // latencies, so writers that commit in parallel raise the rate.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& list : latencies) {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    // Needs at least one sample. With 300 samples these are the indexes 150 and 285, with 480 they
    // are 240 and 456.
    return {all[all.size() / 2], all[all.size() * 95 / 100],
            static_cast<double>(all.size()) / seconds};
}

void report(const char* store, AccountStore& accounts, CreditStore& credits) {
    measure(accounts, credits, 1, 20); // warm up the connections and statements
    for (const int writers : {1, 8}) {
        // One writer makes 300 commits; eight writers make 60 each, 480 together.
        const Figures figures = measure(accounts, credits, writers, writers == 1 ? 300 : 60);
        std::printf("%-11s %2d writer%s  commit median %8.0f us  p95 %8.0f us  %8.0f commits/s\n",
                    store, writers, writers == 1 ? " " : "s", figures.medianMicros,
                    figures.p95Micros, figures.commitsPerSecond);
    }
}

} // namespace

int main() {
    initialiseSecrets();
    char pattern[] = "/tmp/zandel-commit-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    {
        // The block closes the database before its folder is deleted. The stores are declared
        // after it and so are destroyed before the database they were made from.
        Database database(folder / "zandel.sqlite3", 9);
        auto accounts = makeSqliteAccountStore(database);
        auto credits = makeSqliteCreditStore(database);
        report("SQLite", *accounts, *credits);
    }
    std::filesystem::remove_all(folder);

    const char* url = std::getenv("ZANDEL_TEST_DATABASE_URL");
    // An empty value counts as unset. Skipping still ends with 0, because the SQLite figures are
    // already printed.
    if (url == nullptr || *url == '\0') {
        std::printf("PostgreSQL  skipped (run through scripts/with_postgres.sh)\n");
        return 0;
    }
    PgDatabase database(url, 9);
    auto accounts = makePgAccountStore(database);
    auto credits = makePgCreditStore(database);
    report("PostgreSQL", *accounts, *credits);
    return 0;
}
