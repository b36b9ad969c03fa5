#!/usr/bin/env bash
# Two zandel-service instances on one database behind HAProxy started from
# deploy/haproxy.cfg, everything on loopback ports of this run and stopped with it.
# Runs the real-service page suite (tests/e2e-service) through the balancer, one
# file at a time on a fresh database, then the cluster checks
# (tests/cluster/*.cluster.test.ts): a sign-up confirmed on the other instance, and
# an instance killed with kill -9 under a write load.
#
#   tests/cluster/run.sh [path/to/zandel-service]
#
# With ZANDEL_TEST_DATABASE_URL (an admin URL, as scripts/with_postgres.sh exports)
# every step gets a database of its own on that server; without it the instances
# share one SQLite folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

service_binary=$(realpath "${1:-build-test/service/zandel-service}")
admin_url=${ZANDEL_TEST_DATABASE_URL:-}
work=$(mktemp -d)
chmod 700 "$work"
pids_file="$work/pids"
: >"$pids_file"

# Stops what this run started: on any exit, and (through the watchdog) when the
# script itself is killed outright.
cleanup() {
  trap - EXIT INT TERM HUP
  while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done <"$pids_file"
  kill "$watchdog" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
(
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  while read -r pid; do kill -9 "$pid" 2>/dev/null || true; done <"$pids_file"
  rm -rf "$work"
) &
watchdog=$!

free_port() {
  node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}
balancer_port=$(free_port)
instance_ports=("$(free_port)" "$(free_port)")
model_port=$(free_port)
balancer="http://127.0.0.1:$balancer_port"
instances="http://127.0.0.1:${instance_ports[0]},http://127.0.0.1:${instance_ports[1]}"
logs="$work/instance1.log,$work/instance2.log"

# The caller's environment without its ZANDEL_ settings.
clean_env=(env)
while read -r name; do clean_env+=(-u "$name"); done < <(compgen -e | grep '^ZANDEL_' || true)

database_url=""
data_dir=""
step=0
# A fresh database (or SQLite folder) for the next step.
new_database() {
  step=$((step + 1))
  if [[ -n "$admin_url" ]]; then
    local name="zandel_cluster_$step"
    psql "$admin_url" -qtAc "CREATE DATABASE $name" >/dev/null
    # The admin URL with the new database's name in place of its own.
    database_url=$(node -e 'const u = new URL(process.argv[1]); u.pathname = "/" + process.argv[2]; console.log(u.toString());' "$admin_url" "$name")
  else
    data_dir="$work/data-$step"
    mkdir -m 700 "$data_dir"
  fi
}

instance_pids=()
start_instances() {
  instance_pids=()
  for i in 0 1; do
    local n=$((i + 1))
    local settings=(
      ZANDEL_SERVICE_PORT="${instance_ports[$i]}"
      ZANDEL_SERVICE_PUBLIC_HOSTS="127.0.0.1:$balancer_port"
      ZANDEL_SERVICE_EXTRA_ORIGINS=http://127.0.0.1:47800
      ZANDEL_TRUSTED_PROXIES=127.0.0.1
      ZANDEL_SHUTDOWN_GRACE_SECONDS=5
      ZANDEL_LLM_BASE_URL="http://127.0.0.1:$model_port/v1"
      ZANDEL_LLM_MODEL=fake-model-1
      ZANDEL_LLM_API_KEY=sk-test-5f1c2a9e
      ZANDEL_LLM_TIMEOUT=10
      XDG_DATA_HOME="$work/xdg"
    )
    if [[ -n "$database_url" ]]; then
      settings+=(ZANDEL_DATABASE_URL="$database_url")
      mkdir -p -m 700 "$work/local-$step-$n"
      settings+=(ZANDEL_SERVICE_DATA_DIR="$work/local-$step-$n")
    else
      settings+=(ZANDEL_SERVICE_DATA_DIR="$data_dir")
    fi
    : >"$work/instance$n.log"
    "${clean_env[@]}" "${settings[@]}" "$service_binary" >>"$work/instance$n.log" 2>&1 &
    instance_pids+=($!)
    echo $! >>"$pids_file"
  done
  for i in 0 1; do
    local deadline=$((SECONDS + 20))
    until curl -sf -o /dev/null "http://127.0.0.1:${instance_ports[$i]}/healthz"; do
      if ((SECONDS > deadline)); then
        echo "instance $((i + 1)) did not become ready:" >&2
        tail -20 "$work/instance$((i + 1)).log" >&2
        exit 1
      fi
      sleep 0.1
    done
  done
}

# SIGTERM: each instance drains and must exit 0.
stop_instances() {
  for pid in "${instance_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${instance_pids[@]}"; do
    local status=0
    wait "$pid" || status=$?
    if ((status != 0)); then
      echo "an instance exited with $status after SIGTERM" >&2
      exit 1
    fi
  done
}

# The last health change the balancer logged for each instance is "UP" (or none).
wait_for_balancer() {
  sleep 2.5 # two check intervals: a restart the checks noticed is logged by now
  local deadline=$((SECONDS + 20))
  for n in 1 2; do
    until [[ "$(grep -oE "instance$n is (UP|DOWN)" "$work/haproxy.log" | tail -1)" != "instance$n is DOWN" ]]; do
      if ((SECONDS > deadline)); then
        echo "the balancer still has instance $n down:" >&2
        tail -20 "$work/haproxy.log" >&2
        exit 1
      fi
      sleep 0.2
    done
  done
}

"${clean_env[@]}" ZANDEL_BALANCER_BIND="127.0.0.1:$balancer_port" ZANDEL_PUBLIC_HOST="127.0.0.1:$balancer_port" \
  ZANDEL_INSTANCE_1="127.0.0.1:${instance_ports[0]}" ZANDEL_INSTANCE_2="127.0.0.1:${instance_ports[1]}" \
  haproxy -db -f deploy/haproxy.cfg >"$work/haproxy.log" 2>&1 &
echo $! >>"$pids_file"

if [[ -n "$admin_url" ]]; then
  echo "cluster: two instances on PostgreSQL behind HAProxy at $balancer"
else
  echo "cluster: two instances on one SQLite folder behind HAProxy at $balancer (no ZANDEL_TEST_DATABASE_URL)"
fi

# The pages of the suite, built once for the balancer's address.
"${clean_env[@]}" ZANDEL_SERVICE_BASE_URL="$balancer" ZANDEL_SHARE_BASE_URL="$balancer" \
  ZANDEL_APP_HOSTING_BASE_URL="$balancer/apps/" \
  npx vite build --outDir "$work/pages" --emptyOutDir --logLevel warn

suite_env=(ZANDEL_E2E_SERVICE_URL="$balancer" ZANDEL_E2E_SERVICE_LOGS="$logs"
  ZANDEL_E2E_MODEL_PORT="$model_port" ZANDEL_E2E_SERVICE_PAGES="$work/pages"
  ZANDEL_SERVICE_BINARY="$service_binary")
for file in tests/e2e-service/*.e2e.test.ts; do
  new_database
  start_instances
  wait_for_balancer
  echo "== $file through the balancer"
  shared=()
  if [[ -n "$database_url" ]]; then shared=(ZANDEL_DATABASE_URL="$database_url"); else shared=(ZANDEL_SERVICE_DATA_DIR="$data_dir"); fi
  "${clean_env[@]}" "${suite_env[@]}" "${shared[@]}" \
    npx vitest run --config tests/e2e-service/vitest.config.ts "$file"
  stop_instances
done

for file in tests/cluster/*.cluster.test.ts; do
  new_database
  start_instances
  wait_for_balancer
  echo "== cluster checks: $file"
  "${clean_env[@]}" ZANDEL_CLUSTER_BALANCER="$balancer" ZANDEL_CLUSTER_INSTANCES="$instances" \
    ZANDEL_CLUSTER_PIDS="${instance_pids[0]},${instance_pids[1]}" ZANDEL_CLUSTER_LOGS="$logs" \
    ZANDEL_CLUSTER_BALANCER_LOG="$work/haproxy.log" ZANDEL_CLUSTER_MODEL_PORT="$model_port" \
    ZANDEL_CLUSTER_STORE="$([[ -n "$database_url" ]] && echo postgresql || echo sqlite)" \
    npx vitest run --config tests/cluster/vitest.config.ts --reporter verbose "$file"
  # A check may have stopped or killed an instance; the ones left drain.
  for pid in "${instance_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${instance_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
done
if [[ -n "$database_url" ]]; then
  # The instances really kept their data in PostgreSQL (not in their local folders).
  accounts=$(psql "$database_url" -qtAc "SELECT count(*) FROM accounts")
  if ((accounts < 1)); then
    echo "the cluster's accounts are not in PostgreSQL ($accounts rows)" >&2
    exit 1
  fi
  echo "checked: the cluster's $accounts accounts are in PostgreSQL"
fi
echo "cluster: every check passed"
