#!/usr/bin/env bash
# The package as a user meets it: built and checked (check.sh), installed with apt-get,
# started from its desktop entry under Xvfb with an accessibility bus, used (sign-up,
# one chat answer from a fake model), closed, and removed again.
#   tests/package/run.sh CLOSE_WINDOW_PROGRAM [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
close_window=$(readlink -f "$1")
build=${2:-build-package}

tests/package/check.sh "$build"
package=$(ls "$build"/zandel_*.deb)

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "./$package"

display=
for n in $(seq 140 199); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
remove_package() {
  kill "$xvfb" 2>/dev/null || true
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -q zandel >/dev/null
}
trap remove_package EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

# A session bus with the accessibility bus on it, as a desktop session has.
DISPLAY=$display dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  bus=$!
  /usr/bin/python3 tests/package/use_package.py "$0"
  status=$?
  kill $bus 2>/dev/null
  exit $status' "$close_window"

trap - EXIT
remove_package
if [[ -e /usr/bin/zandel || -e /usr/lib/zandel/zandel ]]; then
  echo "FAILED: files of the package are left after its removal" >&2
  exit 1
fi
echo "package test passed"
