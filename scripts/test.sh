#!/usr/bin/env bash
# Installs what is missing and runs every test layer:
#   1. static checks (ESLint, TypeScript, clang-format)
#   2. page unit and component tests (Vitest, jsdom, msw)
#   3. the C++ tests (GoogleTest under CTest) of a test build of the program and the local
#      service, and a mingw-w64 cross build of the portable core
#   4. page end-to-end tests in Debian's Chromium against a fake Service API, then against
#      the real zandel-service
#   5. the real program end to end under Xvfb, driven over WebDriver
#   6. the Debian package: built, checked (lintian, desktop entry, AppStream), installed,
#      started from its desktop entry and used through the accessibility bus, removed
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test

# The test build talks to the fake Service API of the end-to-end layers.
export ZANDEL_SERVICE_BASE_URL=http://127.0.0.1:47810

echo "== static checks"
npx eslint ui tests
npx tsc -p tsconfig.json --noEmit
find shell service tools tests/cpp tests/service bench -name '*.cpp' -o -name '*.h' -o -name '*.hpp' 2>/dev/null \
  | xargs -r clang-format --dry-run --Werror

echo "== page unit tests"
npx vitest run

echo "== C++ build and tests"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DZANDEL_AUTOMATION=ON \
  -DZANDEL_SERVICE_BASE_URL="$ZANDEL_SERVICE_BASE_URL"
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure

echo "== deployment files (haproxy -c, nginx -t, systemd-analyze verify)"
tests/cluster/check_configs.sh build-test/service/zandel-service

echo "== migrate-store: a SQLite installation into a throwaway PostgreSQL"
scripts/with_postgres.sh tests/cluster/migrate_store.sh build-test/service/zandel-service

echo "== portable core for Windows (mingw-w64 cross build, its tests run under wine64)"
cmake -S . -B build-mingw -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake
cmake --build build-mingw -j2
# A throwaway Wine prefix; Mono and Gecko are not needed (and would be offered for download).
wine_prefix=$(mktemp -d)
WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  /usr/lib/wine/wine64 build-mingw/zandel_core_tests.exe
rm -rf "$wine_prefix"

echo "== page end-to-end tests (Chromium)"
npx vitest run --config tests/e2e/vitest.config.ts

# The same pages against the real zandel-service of this build and a fake model; the
# suite builds its own copy of the pages for the service's address (out/ stays as is).
echo "== page end-to-end tests against the local service (Chromium)"
ZANDEL_SERVICE_BINARY="$PWD/build-test/service/zandel-service" npx vitest run --config tests/e2e-service/vitest.config.ts

# Two instances on one throwaway PostgreSQL behind HAProxy from deploy/: the suite above
# through the balancer, a sign-up confirmed on the other instance, attempt limits counted
# across both, an instance killed under a write load.
echo "== two service instances on PostgreSQL behind HAProxy"
scripts/with_postgres.sh tests/cluster/run.sh build-test/service/zandel-service

echo "== program end-to-end tests (WebKitGTK over WebDriver)"
ZANDEL_APP_BINARY="$PWD/build-test/shell/zandel" npx vitest run --config tests/app/vitest.config.ts

echo "== Debian package: build, checks, install, use from the desktop entry, removal"
tests/package/run.sh build-test/tests/app/zandel_close_window
