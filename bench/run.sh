#!/usr/bin/env bash
# Prints Zandel's figures next to two floors measured in the same run by
# bench/minimal_webview.cpp (a bare WebKitGTK window whose pages come the same
# way, from a loopback SoupServer on its own thread reached as the http
# proxy): one showing a blank page, one serving the same built pages from
# disk. Ratios against the blank page say what Zandel costs over a bare
# WebKitGTK window; against the same pages, what the shell around the pages
# costs. Never a test: it only prints.
#
#   bench/run.sh [BUILD_DIR]     (default: build-test)
#
# BUILD_DIR must be an automation build (-DZANDEL_AUTOMATION=ON): that
# build prints "load-finished" when a page has loaded. RUNS=N (default 9)
# sets the number of cold starts per program. The programs start in turn
# (app, blank, same pages, app, ...) so that a busy spell of the machine hits
# all alike; ratios are given per round (min, quartiles, median, max).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-test}" && pwd)
runs=${RUNS:-9}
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

# The part a process plays: the program's own (UI) process, WebKit's web,
# network or GPU process, or something else it started.
role() {
  local comm
  comm=$(cat "/proc/$2/comm" 2>/dev/null || echo gone)
  if [[ $2 == "$1" ]]; then echo ui
  elif [[ $comm == WebKitWebProces* ]]; then echo web
  elif [[ $comm == WebKitNetworkP* ]]; then echo network
  elif [[ $comm == WebKitGPUProces* ]]; then echo gpu
  else echo other; fi
}

roles=(ui web network gpu other)

# "rss_kb pss_kb" summed over the tree, then "rss pss anon_pss" per role.
tree_memory() {
  local -A rss=() pss=() anon=()
  local pid r p a total_rss=0 total_pss=0 who line
  for who in "${roles[@]}"; do rss[$who]=0; pss[$who]=0; anon[$who]=0; done
  for pid in $(tree "$1"); do
    read -r r p a < <(awk '/^Rss:/ {r=$2} /^Pss:/ {p=$2} /^Pss_Anon:/ {a=$2} END {print r+0, p+0, a+0}' \
      "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0 0 0)
    who=$(role "$1" "$pid")
    rss[$who]=$((rss[$who] + ${r:-0})); pss[$who]=$((pss[$who] + ${p:-0})); anon[$who]=$((anon[$who] + ${a:-0}))
    total_rss=$((total_rss + ${r:-0})); total_pss=$((total_pss + ${p:-0}))
  done
  line="$total_rss $total_pss"
  for who in "${roles[@]}"; do line+=" ${rss[$who]} ${pss[$who]} ${anon[$who]}"; done
  echo "$line"
}

# One cold start: "ms_to_load_finished peak_rss_kb peak_pss_kb", then for
# each role its own peaks "rss pss anon_pss" (each figure peaks on its own).
measure() {
  local dir log start end pid i
  local -a peak now=()
  for ((i = 0; i < 2 + 3 * ${#roles[@]}; i++)); do peak[i]=0; done
  dir=$(mktemp -d "$work/run.XXXX")
  log=$dir/log
  : >"$log"
  start=$(date +%s%N)
  DISPLAY=$display XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache \
    "$@" 2>"$log" >/dev/null &
  pid=$!
  until grep -q 'load-finished' "$log"; do
    if (( ($(date +%s%N) - start) > 30000000000 )); then echo "no load-finished from $1" >&2; kill "$pid"; return 1; fi
    sleep 0.005
  done
  end=$(date +%s%N)
  # Peak over the two seconds after the load (the page settles, scripts run).
  for _ in $(seq 20); do
    read -r -a now < <(tree_memory "$pid")
    for i in "${!now[@]}"; do
      (( now[i] > peak[i] )) && peak[i]=${now[i]}
    done
    sleep 0.1
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) ${peak[*]}"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# "min q1 median q3 max" of a column of numbers.
spread() {
  sort -g | awk '{a[NR]=$1} END {
    printf "%.2f %.2f %.2f %.2f %.2f", a[1], a[int((NR+3)/4)], a[int((NR+1)/2)], a[int((3*NR+1)/4)], a[NR] }'
}

# The floors: a blank page, and the same built pages served from disk by the
# bare program (copied now, so that a page build meanwhile cannot change them).
pages=$work/pages
flock /tmp/zandel-pages.lock cp -r "$root/out" "$pages"
programs=(app minimal pages)
declare -A command_of=(
  [app]="$app"
  [minimal]="$minimal"
  [pages]="$minimal --serve $pages"
)
# BEFORE=/path/to/zandel adds another build of the program to the rounds, to
# weigh a change (this build against that one, round by round).
if [[ -n ${BEFORE:-} ]]; then
  programs+=(before)
  command_of[before]=$BEFORE
fi

declare -A figure
for program in "${programs[@]}"; do : >"$work/$program.runs"; done
for _ in $(seq "$runs"); do
  for program in "${programs[@]}"; do
    # shellcheck disable=SC2086 # the command's words
    measure ${command_of[$program]} >>"$work/$program.runs"
  done
done
# Columns of a run line: 1 ms, 2 rss, 3 pss, then per role (rss pss anon).
column_of() {
  local who=$1 what=$2 i
  for i in "${!roles[@]}"; do
    if [[ ${roles[i]} == "$who" ]]; then
      case $what in rss) echo $((4 + 3 * i)) ;; pss) echo $((5 + 3 * i)) ;; anon) echo $((6 + 3 * i)) ;; esac
    fi
  done
}
pair_ratios() { paste "$work/app.runs" "$work/$2.runs" | awk -v c="$1" -v n="$(awk '{print NF; exit}' "$work/app.runs")" '{ printf "%.4f\n", $c / $(n + c) }'; }
for program in "${programs[@]}"; do
  figure[$program.ms]=$(awk '{print $1}' "$work/$program.runs" | median)
  figure[$program.rss]=$(awk '{print $2}' "$work/$program.runs" | median)
  figure[$program.pss]=$(awk '{print $3}' "$work/$program.runs" | median)
  for who in "${roles[@]}"; do
    for what in rss pss anon; do
      figure[$program.$who.$what]=$(awk -v c="$(column_of "$who" "$what")" '{print $c}' "$work/$program.runs" | median)
    done
  done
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

printf '\nZandel bench (%s cold starts each, interleaved, medians)\n' "$runs"
printf '  floor = bench/minimal_webview showing a blank page; same pages = that bare program\n'
printf '  serving the built pages (out/) from disk: the cost of the shell around the pages\n\n'
printf '%-40s %18s %18s %8s\n' figure zandel floor ratio
printf '%-40s %18s %18s %8s\n' "exec -> load-finished" "${figure[app.ms]} ms" "${figure[minimal.ms]} ms" "$(ratio "${figure[app.ms]}" "${figure[minimal.ms]}")"
printf '%-40s %18s %18s %8s\n' "peak memory, process tree PSS" "$(mb "${figure[app.pss]}")" "$(mb "${figure[minimal.pss]}")" "$(ratio "${figure[app.pss]}" "${figure[minimal.pss]}")"
printf '%-40s %18s %18s %8s\n' "peak memory, process tree RSS" "$(mb "${figure[app.rss]}")" "$(mb "${figure[minimal.rss]}")" "$(ratio "${figure[app.rss]}" "${figure[minimal.rss]}")"
anon_sum() { local who sum=0; for who in "${roles[@]}"; do sum=$((sum + ${figure[$1.$who.anon]:-0})); done; echo "$sum"; }
printf '%-40s %18s %18s %8s\n' "  private part (anon), sum of processes" "$(mb "$(anon_sum app)")" "$(mb "$(anon_sum minimal)")" "$(ratio "$(anon_sum app)" "$(anon_sum minimal)")"
printf '  (PSS also counts shares of libraries, which move with whatever else runs on the machine)\n'
printf '\nPer-pair ratios (zandel / floor of the same round): min q1 median q3 max\n'
for floor in minimal pages; do
  label=$([[ $floor == minimal ]] && echo "blank page" || echo "same pages")
  printf '  %-38s %s\n' "start, vs $label" "$(pair_ratios 1 "$floor" | spread)"
  printf '  %-38s %s\n' "PSS, vs $label" "$(pair_ratios 3 "$floor" | spread)"
  printf '  %-38s %s\n' "RSS, vs $label" "$(pair_ratios 2 "$floor" | spread)"
done
if [[ -n ${BEFORE:-} ]]; then
  printf '  %-38s %s\n' "start, vs BEFORE" "$(pair_ratios 1 before | spread)"
  printf '  %-38s %s\n' "PSS, vs BEFORE" "$(pair_ratios 3 before | spread)"
  printf '  %-38s %s\n' "RSS, vs BEFORE" "$(pair_ratios 2 before | spread)"
  printf '  (BEFORE start: %s ms, PSS %s, RSS %s)\n' "${figure[before.ms]}" "$(mb "${figure[before.pss]}")" "$(mb "${figure[before.rss]}")"
fi
printf '  (same pages start: %s ms, PSS %s, RSS %s)\n' "${figure[pages.ms]}" "$(mb "${figure[pages.pss]}")" "$(mb "${figure[pages.rss]}")"

printf '\nPeak memory per process (medians; each process peaks on its own; anon = heap and\n'
printf 'other private memory, the rest of PSS is shared libraries and files)\n'
declare -A title_of=([app]=zandel [minimal]=blank [pages]="same pages" [before]=BEFORE)
printf '  %-9s' process
for program in "${programs[@]}"; do printf ' %-24s' "${title_of[$program]} PSS (anon)"; done
printf ' %10s\n' "zandel RSS"
for who in "${roles[@]}"; do
  [[ ${figure[app.$who.rss]} == 0 && ${figure[minimal.$who.rss]} == 0 ]] && continue
  printf '  %-9s' "$who"
  for program in "${programs[@]}"; do
    printf ' %-24s' "$(mb "${figure[$program.$who.pss]}") ($(mb "${figure[$program.$who.anon]}"))"
  done
  printf ' %10s\n' "$(mb "${figure[app.$who.rss]}")"
done
printf '\n'
printf '%-40s %18s %18s %8s\n' "binary size without the asset store" "$code_bytes B" "$minimal_bytes B" "$(ratio "$code_bytes" "$minimal_bytes")"
printf '%-40s %18s %18s %8s\n' "asset store, compressed vs plain ($keys keys)" "$blob_bytes B" "$plain_bytes B" "$(ratio "$blob_bytes" "$plain_bytes")"
printf '%-40s %18s %18s %8s\n' "slowest lookup + decompression" "$slowest_us us" "$copy_us us copy" "$(ratio "$slowest_us" "$copy_us")"
printf '  (slowest key: %s; its floor is a plain copy of the same bytes)\n' "$slowest_key"
printf '%-40s %18s %18s %8s\n' "UI loop wait, server under 2,000 requests" "$ui_load_ms ms" "$ui_idle_ms ms idle" "$(ratio "$ui_load_ms" "$ui_idle_ms")"
printf '%-40s %18s %18s %8s\n' "open fds 2 s after 100 closed connections" "$fds_after" "$fds_before before" "$(ratio "$fds_after" "$fds_before")"
printf '%-40s %18s %18s %8s\n' "  ... after the 15 s read timeout" "$fds_reclaimed" "$fds_before before" "$(ratio "$fds_reclaimed" "$fds_before")"
printf '  (the server answers 2,000 requests over 50 connections on its own thread; the\n'
printf '   UI figure is the longest wait of a task posted to the UI main loop meanwhile)\n'
