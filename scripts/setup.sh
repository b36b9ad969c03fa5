#!/usr/bin/env bash
# Installs what a build (and, with --test, the test layers) needs on a Debian machine:
# Debian packages through apt-get (as root, or through sudo) and the npm packages of the
# committed lock file. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(build-essential cmake pkg-config libglib2.0-dev libwebkit2gtk-4.1-dev libbrotli-dev libsoup-3.0-dev
  libboost1.81-dev libboost-url1.81-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libcurl4-openssl-dev libpq-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  googletest libgtest-dev nodejs)
test_packages=(xvfb xauth webkit2gtk-driver chromium imagemagick xdotool dbus-x11 clang-format xclip g++-mingw-w64-x86-64
  dpkg-dev lintian desktop-file-utils appstream python3-pyatspi at-spi2-core wine64 postgresql)

packages=("${build_packages[@]}")
# The deploy/ checks and the two-instance suite behind HAProxy.
test_packages+=(haproxy nginx openssl curl)
if [[ "${1:-}" == "--test" ]]; then packages+=("${test_packages[@]}"); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if ((node_major < 20)); then
  echo "Node.js 20 or newer is needed to build the pages (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

# npm ci only when the installed packages are missing or older than the lock file.
if [[ ! -d node_modules || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
