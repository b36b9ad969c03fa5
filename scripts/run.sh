#!/usr/bin/env bash
# Installs what is missing, builds the release program and the local service, and
# starts both: zandel-service on its fixed loopback port, then the app against it.
# The service stops when the app exits.
# Settings are fixed at build time: pass them as environment variables, for example
#   ZANDEL_SERVICE_BASE_URL=https://api.example.com scripts/run.sh
# (with a service URL given, no local service is started).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# Only what runs: the program and the local service (tests and benches belong to scripts/test.sh).
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZANDEL_BUILD_BENCH=OFF
cmake --build build -j2 --target zandel zandel-service

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Built build/shell/zandel, but there is no display to open its window on." >&2
  echo "Run it from a desktop session (or under Xvfb: xvfb-run -a build/shell/zandel)." >&2
  exit 1
fi

if [[ -n "${ZANDEL_SERVICE_BASE_URL:-}" ]]; then
  exec build/shell/zandel
fi

port=$(sed -n 's/^ZANDEL_SERVICE_PORT:STRING=//p' build/CMakeCache.txt)
port=${port:-47830}
state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/com.velmora.zandel"
mkdir -p "$state_dir"
chmod 700 "$state_dir"
log="$state_dir/service.log"
# The log holds sign-up codes: only this user may read it, also when it already exists.
(umask 077 && touch "$log")
chmod 600 "$log"

# true when something on the port answers the warm-up request with HTTP 200.
service_answers() {
  local status
  status=$({
    exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
    printf 'GET /api/test67 HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$port" >&3
    read -r -t 2 _ code _ <&3 && echo "$code"
  } 2>/dev/null) || return 1
  [[ "$status" == "200" ]]
}

service_pid=""
if service_answers; then
  echo "A zandel-service already answers on port $port; using it."
else
  ZANDEL_SERVICE_PORT="$port" build/service/zandel-service >>"$log" 2>&1 &
  service_pid=$!
  trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    if service_answers; then break; fi
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "zandel-service did not start; see $log" >&2
      tail -n 5 "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "zandel-service is running on http://127.0.0.1:$port (log: $log; sign-up codes appear there)."
fi

build/shell/zandel
