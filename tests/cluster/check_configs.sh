#!/usr/bin/env bash
# Checks the files in deploy/ with the tools that read them: haproxy -c, nginx -t
# (with a throwaway self-signed certificate and private log paths, so it runs as
# a normal user) and systemd-analyze verify where systemd is available.
set -euo pipefail
cd "$(dirname "$0")/../.."

service_binary=${1:-build-test/service/zandel-service}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "haproxy.cfg:"
haproxy -c -f deploy/haproxy.cfg

echo "nginx.conf:"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=zandel.example.com \
  -keyout "$work/privkey.pem" -out "$work/fullchain.pem" 2>/dev/null
mkdir -p "$work/nginx/logs"
sed -e "s|/etc/zandel/tls/|$work/|g" -e "s|/var/log/nginx/|$work/nginx/logs/|g" \
  deploy/nginx.conf >"$work/nginx/nginx.conf"
nginx -t -q -e stderr -p "$work/nginx" -c "$work/nginx/nginx.conf" -g "pid $work/nginx/nginx.pid;"
echo "nginx.conf: syntax and certificates are ok"

if command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd units:"
  # The unit with this build's program in place of the installed one, which
  # verify wants to find.
  unit_dir="$work/units"
  mkdir -p "$unit_dir"
  sed -e "s|/usr/local/bin/zandel-service|$(realpath "$service_binary")|" \
    deploy/systemd/zandel-service@.service >"$unit_dir/zandel-service@.service"
  # verify reports a setting it cannot parse but still succeeds: any line about
  # the unit fails the check.
  report=$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no \
    "$unit_dir/zandel-service@47831.service" 2>&1) || { echo "$report"; exit 1; }
  if grep -F "zandel-service@" <<<"$report"; then
    exit 1
  fi
  echo "zandel-service@.service: ok"
fi
