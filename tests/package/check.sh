#!/usr/bin/env bash
# Builds the Debian package the way a release is built (local service as the default,
# no tests or benches), then checks it: lintian finds no error, the desktop entry and
# the AppStream metadata validate, and the package holds what the menu needs.
#   tests/package/check.sh [BUILD_DIR]     (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-package}

# A release build for the local service: no service URL, whatever the caller's environment says.
env -u ZANDEL_SERVICE_BASE_URL cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DZANDEL_BUILD_BENCH=OFF -DZANDEL_AUTOMATION=OFF -DZANDEL_SERVICE_BASE_URL=
cmake --build "$build" -j2
(cd "$build" && rm -f ./*.deb && cpack -G DEB)
package=$(ls "$build"/zandel_*.deb)
echo "built $package"

desktop-file-validate packaging/zandel.desktop
appstreamcli validate --no-net --explain packaging/com.velmora.zandel.metainfo.xml

# Lintian runs as a normal user when it can (it refuses nothing as root, but says so).
lintian --fail-on error --tag-display-limit 0 "$package"

contents=$(dpkg-deb --contents "$package")
for path in ./usr/bin/zandel ./usr/bin/zandel-service ./usr/lib/zandel/zandel \
  ./usr/share/applications/com.velmora.zandel.desktop ./usr/share/metainfo/com.velmora.zandel.metainfo.xml \
  ./usr/share/man/man1/zandel-service.1.gz ./usr/share/doc/zandel/copyright; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path" >&2; exit 1; }
done
depends=$(dpkg-deb --field "$package" Depends)
grep -q libwebkit2gtk-4.1 <<<"$depends" || { echo "Depends lacks WebKitGTK: $depends" >&2; exit 1; }
echo "package checks passed"
