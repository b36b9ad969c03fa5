#!/usr/bin/env bash
# Prints the project's speed and size figures (never a test: nothing here passes or fails),
# each beside a floor or peer measured in the same run:
#   1. streamed chat answers of 100 KB, 1 MiB and 5 MiB, in Chromium (200 messages on screen)
#      and in the real app (WebKitGTK), with large stored data: a thread with a 10 MiB
#      message, one with 20 MiB without a line break, a list of 5,000 threads;
#   2. the answer renderer's math variant on a streamed 20 KB answer, in Chromium and in
#      WebKitGTK, beside a naive full re-render and streamdown;
#   3. and 5. the program: the asset server under load, cold start, memory per process,
#      sizes, beside a bare WebKitGTK program; the real app's memory, login page and signed in;
#   6. idle CPU of every main screen in the real app, beside a blank page in the same app;
#   then the tools and the local service (its load figures, and its reads under hostile load).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test
if [[ ! -x build-test/shell/zandel || ! -x build-test/bench/zandel_minimal_webview ]]; then
  # The same test build as scripts/test.sh: its pages talk to the fake service the real-app benches start.
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DZANDEL_AUTOMATION=ON -DZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810
  cmake --build build-test -j2
fi

echo "== 1. chat streaming and large stored data (Chromium)"
npx jiti bench/chat-bench.ts
echo; echo "== 1. chat streaming and large stored data in the real app (WebKitGTK)"
flock /tmp/zandel-pages.lock npx jiti bench/chat-stream-webkit-bench.ts || echo "(needs an automation build whose pages use the fake service at http://127.0.0.1:47810; ZANDEL_APP_BINARY picks it)"
echo; echo "== 2. answer renderer (Chromium)"
npx jiti bench/render-bench.ts
echo; echo "== 2. answer renderer (WebKitGTK)"
npx jiti bench/render-webkit-bench.ts
echo; echo "== 3. and 5. program"
bench/run.sh build-test
echo; echo "== 5. memory of the real app per process, login page and signed in (WebKitGTK)"
flock /tmp/zandel-pages.lock npx jiti bench/memory-webkit-bench.ts || echo "(needs an automation build whose pages use the fake service at http://127.0.0.1:47810; ZANDEL_APP_BINARY picks it)"
echo; echo "== 6. idle CPU of every main screen in the real app, beside a blank page (WebKitGTK)"
flock /tmp/zandel-pages.lock npx jiti bench/idle-cpu-webkit-bench.ts || echo "(needs an automation build whose pages use the fake service at http://127.0.0.1:47810; ZANDEL_APP_BINARY picks it)"
echo; echo "== documents"; flock /tmp/zandel-pages.lock sh -c 'ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build >/dev/null && npx jiti bench/documents-bench.ts'
echo; echo "== writing tools"; flock /tmp/zandel-pages.lock sh -c 'ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810 npm run build >/dev/null && npx jiti bench/writing-bench.ts'
echo; echo "== local service: chat relay"; cmake --build build-test --target zandel_service_relay_bench -j2 >/dev/null && build-test/bench/zandel_service_relay_bench
echo; echo "== local service: load"; cmake --build build-test --target zandel_service_bench zandel-service -j2 >/dev/null && build-test/bench/zandel_service_bench build-test/service/zandel-service
echo; echo "== local service: hostile load"; cmake --build build-test --target zandel_service_load_bench zandel-service -j2 >/dev/null && build-test/bench/zandel_service_load_bench build-test/service/zandel-service
echo; echo "== local service: SQLite, PostgreSQL, two PostgreSQL instances behind HAProxy"; cmake --build build-test --target zandel_service_store_bench zandel-service -j2 >/dev/null && scripts/with_postgres.sh build-test/bench/zandel_service_store_bench build-test/service/zandel-service
echo; echo "== hub"; npx jiti bench/hub-bench.ts
echo; echo "== apps console"; npx jiti bench/developer-bench.ts
