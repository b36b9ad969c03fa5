#!/usr/bin/env bash
# Prints Zandel's figures next to a floor measured in the same run by
# bench/minimal_webview.cpp (a bare WebKitGTK window showing a blank page
# the same way), as ratios. Never a test: it only prints.
#
#   bench/run.sh [BUILD_DIR]     (default: build-test)
#
# BUILD_DIR must be an automation build (-DZANDEL_AUTOMATION=ON): that
# build prints "load-finished" when a page has loaded. RUNS=N (default 7)
# sets the number of cold starts per program. The two programs start in
# turn (app, floor, app, floor, ...) so that a busy spell of the machine hits
# both alike; the start-up ratio is the median of the per-pair ratios.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-test}" && pwd)
runs=${RUNS:-7}
app=$build/shell/zandel
minimal=$build/bench/zandel_minimal_webview
lookup=$build/bench/zandel_lookup_bench
server_bench=$build/bench/zandel_asset_server_bench
blob=$build/shell/assets/assets.bin
manifest=$build/shell/assets/assets.manifest
for f in "$app" "$minimal" "$lookup" "$server_bench" "$blob" "$manifest"; do
  [[ -e $f ]] || { echo "missing $f (build with -DZANDEL_AUTOMATION=ON first)" >&2; exit 1; }
done

work=$(mktemp -d)
display=
for n in $(seq 120 199); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

# A process and all its descendants.
tree() {
  echo "$1"
  local child
  for child in $(pgrep -P "$1" || true); do tree "$child"; done
}

# "rss_kb pss_kb" summed over the tree.
tree_memory() {
  local rss=0 pss=0 pid r p
  for pid in $(tree "$1"); do
    r=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    p=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    rss=$((rss + ${r:-0})); pss=$((pss + ${p:-0}))
  done
  echo "$rss $pss"
}

# One cold start: "ms_to_load_finished peak_rss_kb peak_pss_kb".
measure() {
  local program=$1 dir log start end pid peak_rss=0 peak_pss=0 rss pss
  dir=$(mktemp -d "$work/run.XXXX")
  log=$dir/log
  : >"$log"
  start=$(date +%s%N)
  DISPLAY=$display XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache \
    "$program" 2>"$log" >/dev/null &
  pid=$!
  until grep -q 'load-finished' "$log"; do
    if (( ($(date +%s%N) - start) > 30000000000 )); then echo "no load-finished from $program" >&2; kill "$pid"; return 1; fi
    sleep 0.005
  done
  end=$(date +%s%N)
  # Peak over the two seconds after the load (the page settles, scripts run).
  for _ in $(seq 20); do
    read -r rss pss < <(tree_memory "$pid")
    (( rss > peak_rss )) && peak_rss=$rss
    (( pss > peak_pss )) && peak_pss=$pss
    sleep 0.1
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $peak_rss $peak_pss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A figure
: >"$work/app.runs"; : >"$work/minimal.runs"
for _ in $(seq "$runs"); do
  measure "$app" >>"$work/app.runs"
  measure "$minimal" >>"$work/minimal.runs"
done
start_pair_ratio=$(paste "$work/app.runs" "$work/minimal.runs" | awk '{ printf "%.4f\n", $1 / $4 }' | median)
for program in app minimal; do
  figure[$program.ms]=$(awk '{print $1}' "$work/$program.runs" | median)
  figure[$program.rss]=$(awk '{print $2}' "$work/$program.runs" | median)
  figure[$program.pss]=$(awk '{print $3}' "$work/$program.runs" | median)
done

blob_bytes=$(stat -c %s "$blob")
plain_bytes=$(awk '$1 == "entry" {s += $4} END {print s + 0}' "$manifest")
keys=$(grep -c '^entry ' "$manifest")
app_bytes=$(stat -c %s "$app")
minimal_bytes=$(stat -c %s "$minimal")
code_bytes=$((app_bytes - blob_bytes))
read -r _ _ _ _ _ slowest_key _ slowest_us _ copy_us < <("$lookup")
read -r _ ui_idle_ms _ ui_load_ms _ fds_before _ fds_after _ fds_reclaimed < <("$server_bench")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

printf '\nZandel bench (%s cold starts each, medians; floor = bench/minimal_webview)\n\n' "$runs"
printf '%-40s %18s %18s %8s\n' figure zandel floor ratio
printf '%-40s %18s %18s %8s\n' "exec -> load-finished" "${figure[app.ms]} ms" "${figure[minimal.ms]} ms" "$(ratio "${figure[app.ms]}" "${figure[minimal.ms]}")"
printf '%-40s %18s %18s %8s\n' "  median of per-pair start ratios" "" "" "$(printf '%.2f' "$start_pair_ratio")"
printf '%-40s %18s %18s %8s\n' "peak memory, process tree PSS" "$(mb "${figure[app.pss]}")" "$(mb "${figure[minimal.pss]}")" "$(ratio "${figure[app.pss]}" "${figure[minimal.pss]}")"
printf '%-40s %18s %18s %8s\n' "peak memory, process tree RSS" "$(mb "${figure[app.rss]}")" "$(mb "${figure[minimal.rss]}")" "$(ratio "${figure[app.rss]}" "${figure[minimal.rss]}")"
printf '%-40s %18s %18s %8s\n' "binary size without the asset store" "$code_bytes B" "$minimal_bytes B" "$(ratio "$code_bytes" "$minimal_bytes")"
printf '%-40s %18s %18s %8s\n' "asset store, compressed vs plain ($keys keys)" "$blob_bytes B" "$plain_bytes B" "$(ratio "$blob_bytes" "$plain_bytes")"
printf '%-40s %18s %18s %8s\n' "slowest lookup + decompression" "$slowest_us us" "$copy_us us copy" "$(ratio "$slowest_us" "$copy_us")"
printf '  (slowest key: %s; its floor is a plain copy of the same bytes)\n' "$slowest_key"
printf '%-40s %18s %18s %8s\n' "UI loop wait, server under 2,000 requests" "$ui_load_ms ms" "$ui_idle_ms ms idle" "$(ratio "$ui_load_ms" "$ui_idle_ms")"
printf '%-40s %18s %18s %8s\n' "open fds 2 s after 100 closed connections" "$fds_after" "$fds_before before" "$(ratio "$fds_after" "$fds_before")"
printf '%-40s %18s %18s %8s\n' "  ... after the 15 s read timeout" "$fds_reclaimed" "$fds_before before" "$(ratio "$fds_reclaimed" "$fds_before")"
printf '  (the server answers 2,000 requests over 50 connections on its own thread; the\n'
printf '   UI figure is the longest wait of a task posted to the UI main loop meanwhile)\n'
