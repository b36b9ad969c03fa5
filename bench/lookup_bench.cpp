// Times the asset lookup plus full decompression for every stored key and
// prints the slowest, next to a plain copy of the same bytes as its floor.
#include "asset_lookup.h"
#include "asset_store.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Best of several runs, in microseconds.
template <typename F> double bestMicros(F&& work) {
    double best = 1e18;
    for (int i = 0; i < 7; ++i) {
        const auto start = Clock::now();
        work();
        const double micros =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, micros);
    }
    return best;
}

} // namespace

int main() {
    const zandel::AssetStore store = zandel::builtinAssetStore();
    std::string slowestKey;
    double slowest = 0;
    double slowestCopy = 0;
    std::size_t total = 0;
    for (const auto& entry : store.entries()) {
        const std::string key(entry.key);
        std::size_t bytes = 0;
        const double micros = bestMicros([&] {
            const auto resolved = zandel::resolveAssetKey(store, key);
            const auto plain = store.read(*store.find(*resolved));
            bytes = plain ? plain->size() : 0;
        });
        total += bytes;
        if (micros > slowest) {
            slowest = micros;
            slowestKey = key;
            const std::string source(bytes, 'x');
            slowestCopy = bestMicros([&] {
                std::string copy(source.size(), '\0');
                std::memcpy(copy.data(), source.data(), source.size());
                if (copy.size() != bytes)
                    std::abort();
            });
        }
    }
    std::printf("keys %zu plain_bytes %zu slowest_key %s slowest_us %.1f copy_us %.1f\n",
                store.entries().size(), total, slowestKey.c_str(), slowest, slowestCopy);
    return 0;
}
