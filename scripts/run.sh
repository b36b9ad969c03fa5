#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it.
# Settings are fixed at build time: pass them as environment variables, for example
#   ZANDEL_SERVICE_BASE_URL=https://api.example.com scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Built build/shell/zandel, but there is no display to open its window on." >&2
  echo "Run it from a desktop session (or under Xvfb: xvfb-run -a build/shell/zandel)." >&2
  exit 1
fi
exec build/shell/zandel
