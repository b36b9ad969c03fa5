#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster: initdb in a fresh temporary
# folder, the server on a free loopback port (and a socket in that folder), and
# ZANDEL_TEST_DATABASE_URL naming its "postgres" database. The cluster is stopped
# and its folder removed when the command ends, fails or the script is stopped.
#   scripts/with_postgres.sh build-test/tests/service/zandel_service_tests
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 <command> [arguments…]" >&2
  exit 2
fi

pg_bin=${ZANDEL_POSTGRES_BIN:-}
if [[ -z "$pg_bin" ]]; then
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
if [[ -z "$pg_bin" || ! -x "$pg_bin/initdb" ]]; then
  echo "PostgreSQL is not installed (Debian: apt-get install postgresql)." >&2
  exit 1
fi

# The server refuses to run as root: as root, it runs as the postgres user.
as_owner=()
if [[ $(id -u) -eq 0 ]]; then as_owner=(runuser -u postgres --); fi

cluster=$(mktemp -d /tmp/zandel-postgres-XXXXXX)
if ((${#as_owner[@]})); then chown postgres: "$cluster"; fi
chmod 700 "$cluster"
command_pid=""

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [[ -n "$command_pid" ]] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  if [[ -f "$cluster/data/postmaster.pid" ]]; then
    "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

"${as_owner[@]}" "$pg_bin/initdb" -D "$cluster/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
  >"$cluster/initdb.log" 2>&1 || { cat "$cluster/initdb.log" >&2; exit 1; }

# fsync stays on: the store's durability (and the bench's commit figures) depend on it.
started=""
for _ in 1 2 3 4 5; do
  port=$(free_port)
  if "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster -c max_connections=300 -c fsync=on" \
    start >/dev/null; then
    started=1
    break
  fi
done
if [[ -z "$started" ]]; then
  echo "The throwaway PostgreSQL server did not start:" >&2
  cat "$cluster/server.log" >&2 || true
  exit 1
fi

export ZANDEL_TEST_DATABASE_URL="postgresql://postgres@127.0.0.1:$port/postgres"
"$@" &
command_pid=$!
set +e
wait "$command_pid"
status=$?
set -e
command_pid=""
exit "$status"
