#!/usr/bin/env bash
# migrate-store end to end: a SQLite installation filled through the real service's
# routes is copied into a fresh PostgreSQL database; the copy holds every row with
# its ids, a second run copies nothing, and a target holding rows the source does
# not is refused with nothing committed. Needs ZANDEL_TEST_DATABASE_URL (run it
# through scripts/with_postgres.sh).
#   scripts/with_postgres.sh tests/cluster/migrate_store.sh [path/to/zandel-service]
set -euo pipefail
cd "$(dirname "$0")/../.."

service_binary=$(realpath "${1:-build-test/service/zandel-service}")
admin_url=${ZANDEL_TEST_DATABASE_URL:?run this through scripts/with_postgres.sh}
work=$(mktemp -d)
service_pid=""
cleanup() {
  if [[ -n "$service_pid" ]]; then kill -9 "$service_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "migrate-store test: $*" >&2
  exit 1
}

port=$(node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
origin="http://127.0.0.1:$port"
mkdir -m 700 "$work/data"
env $(compgen -e | grep '^ZANDEL_' | sed 's/^/-u /') ZANDEL_SERVICE_PORT="$port" \
  "$service_binary" --data-dir "$work/data" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "$origin/healthz" && break; sleep 0.1; done

# An account with documents, a share and a chat thread, made through the routes.
account=$(curl -sf -X POST "$origin/api/csu" -H 'n-un: Mo' -H 'n-em: mo@example.com' -H 'n-pw: correct horse battery' |
  node -e 'process.stdin.on("data", (d) => console.log(JSON.parse(d).Message))')
code=$(grep -oE 'sign-up code for mo@example.com: [0-9]{6}' "$work/service.log" | tail -1 | grep -oE '[0-9]{6}$')
curl -sf -o /dev/null -X POST "$origin/api/csu2" -H "account-id: $account" -H "uic: $code" || fail "sign-up not confirmed"
for name in Plans Minutes Recipes; do
  curl -sf -o /dev/null -X POST "$origin/api/save_note" -H "account-id: $account" -H 'Content-Type: application/json' \
    -d "{\"NoteName\":\"$name\",\"NoteContent\":\"text of $name\"}" || fail "note $name not saved"
done
curl -sf -o /dev/null -X POST "$origin/api/create_document_share_id" -H "account-id: $account" -H 'Content-Type: application/json' \
  -d '{"title":"Plans","content":"text of Plans"}' || fail "share not made"
curl -sf -o /dev/null -X POST "$origin/api/start_aichat" -H "account-id: $account" || fail "thread not started"
kill -TERM "$service_pid"
wait "$service_pid" || fail "the service did not stop cleanly"
service_pid=""

psql "$admin_url" -qtAc "CREATE DATABASE zandel_moved" >/dev/null
target=$(node -e 'const u = new URL(process.argv[1]); u.pathname = "/zandel_moved"; console.log(u.toString());' "$admin_url")
sqlite_file="$work/data/zandel.sqlite3"

echo "first run:"
"$service_binary" migrate-store --from "$sqlite_file" --to "$target" | tee "$work/first.txt"
grep -qE '^  accounts +1 copied' "$work/first.txt" || fail "the account was not reported as copied"
grep -qE '^  documents +3 copied' "$work/first.txt" || fail "the documents were not reported as copied"
grep -qE '^  document_shares +1 copied' "$work/first.txt" || fail "the share was not reported as copied"

# The rows arrived with their ids and contents.
same() {
  local query=$1
  local expected actual
  expected=$(python3 -c '
import sqlite3, sys
rows = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True).execute(sys.argv[2]).fetchall()
print("\n".join("|".join("" if v is None else str(v) for v in row) for row in rows))' "$sqlite_file" "$query")
  actual=$(psql "$target" -qtAc "$query")
  [[ -n "$expected" && "$expected" == "$actual" ]] || fail "differs after the copy: $query
SQLite: $expected
PostgreSQL: $actual"
}
same "SELECT id, email, verified, password_hash FROM accounts ORDER BY id"
same "SELECT id, account_id, name, content, created_at FROM documents ORDER BY id"
same "SELECT id, account_id FROM chat_threads ORDER BY id"
same "SELECT id, title, content FROM document_shares ORDER BY id"
# New documents continue after the copied ids.
next_id=$(psql "$target" -qtAc "INSERT INTO documents (account_id, name, content, created_at, updated_at) SELECT id, 'New', '', 0, 0 FROM accounts RETURNING id")
max_copied=$(psql "$target" -qtAc "SELECT max(id) FROM documents WHERE name <> 'New'")
((next_id > max_copied)) || fail "a new document got id $next_id, not after the copied $max_copied"
psql "$target" -qtAc "DELETE FROM documents WHERE name = 'New'" >/dev/null

echo "second run:"
"$service_binary" migrate-store --from "$sqlite_file" --to "$target" | tee "$work/second.txt"
grep -q 'nothing new to copy' "$work/second.txt" || fail "the second run copied rows again"

# The moved account signs in on a service that runs on the copy and finds its documents.
ZANDEL_SERVICE_PORT="$port" ZANDEL_DATABASE_URL="$target" \
  "$service_binary" --data-dir "$work/data-pg" >"$work/service-pg.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "$origin/healthz" && break; sleep 0.1; done
signed_in=$(curl -sf -X POST "$origin/api/login" -H 'un: mo@example.com' -H 'pw: correct horse battery') ||
  fail "the moved account cannot sign in on PostgreSQL"
[[ "$signed_in" == *"$account"* ]] || fail "sign-in on PostgreSQL answered another account: $signed_in"
notes=$(curl -sf "$origin/api/tarvel/webapp/get_notes" -H "account-id: $account" -H 'fw: yes' |
  node -e 'let t = ""; process.stdin.on("data", (d) => (t += d)).on("end", () => console.log(JSON.parse(t).Notes.length))')
((notes == 3)) || fail "the moved account sees $notes documents on PostgreSQL, not 3"
kill -TERM "$service_pid"
wait "$service_pid" || fail "the PostgreSQL service did not stop cleanly"
service_pid=""
echo "the moved account signs in on PostgreSQL and sees its 3 documents"
echo "a target with a row the source does not have:"
psql "$target" -qtAc "INSERT INTO documents (account_id, name, content, created_at, updated_at) SELECT id, 'Stray', '', 0, 0 FROM accounts" >/dev/null
status=0
"$service_binary" migrate-store --from "$sqlite_file" --to "$target" >"$work/third.txt" 2>&1 || status=$?
cat "$work/third.txt"
((status == 1)) || fail "a count mismatch did not fail the run"
grep -q 'documents: 3 rows in SQLite but 4 in PostgreSQL' "$work/third.txt" || fail "the mismatch message does not name the table and counts"
echo "migrate-store: copied with ids, counts checked, second run a no-op, mismatch refused"
