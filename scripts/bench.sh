#!/usr/bin/env bash
# Prints the project's speed and size figures (never a test: nothing here passes or fails):
#   - the program: cold start, peak memory, asset store and binary sizes, slowest asset
#     lookup, each beside the floor of a minimal WebKitGTK program measured in the same run;
#   - the answer renderer on a streamed 20 KB answer with formulas, in Chromium, beside a
#     naive full re-render and streamdown;
#   - chat answers of 100 KB, 1 MiB and 5 MiB streamed with 200 messages on screen, a
#     thread with a 10 MiB message and a list of 5,000 threads, in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test
if [[ ! -x build-test/shell/zandel || ! -x build-test/bench/zandel_minimal_webview ]]; then
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DZANDEL_AUTOMATION=ON
  cmake --build build-test -j2
fi

echo "== program"
bench/run.sh build-test
echo
echo "== answer renderer (Chromium)"
npx jiti bench/render-bench.ts
echo; echo "== answer renderer (WebKitGTK)"; npx jiti bench/render-webkit-bench.ts
echo
echo "== chat streaming and large stored data (Chromium)"
npx jiti bench/chat-bench.ts
echo; echo "== chat streaming in the real app (WebKitGTK)"
flock /tmp/zandel-pages.lock npx jiti bench/chat-stream-webkit-bench.ts || echo "(needs an automation build whose pages use the fake service at http://127.0.0.1:47810; ZANDEL_APP_BINARY picks it)"
echo; echo "== memory of the real app per process, login page and signed in (WebKitGTK)"; flock /tmp/zandel-pages.lock npx jiti bench/memory-webkit-bench.ts || echo "(needs an automation build whose pages use the fake service at http://127.0.0.1:47810; ZANDEL_APP_BINARY picks it)"
echo; echo "== documents"; flock /tmp/zandel-pages.lock sh -c 'ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build >/dev/null && npx jiti bench/documents-bench.ts'
echo; echo "== writing tools"; flock /tmp/zandel-pages.lock sh -c 'ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build >/dev/null && npx jiti bench/writing-bench.ts'
echo; echo "== local service: chat relay"; cmake --build build-test --target zandel_service_relay_bench -j2 >/dev/null && build-test/bench/zandel_service_relay_bench
echo; echo "== local service: load"; cmake --build build-test --target zandel_service_bench zandel-service -j2 >/dev/null && build-test/bench/zandel_service_bench build-test/service/zandel-service
echo; echo "== hub"; npx jiti bench/hub-bench.ts
echo; echo "== apps console"; npx jiti bench/developer-bench.ts
