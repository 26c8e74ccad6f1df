#!/usr/bin/env bash
# The soak: the autoplay bots play MOVES moves of each game in the ASan + UBSan build, both games at
# once. It passes when neither run exits with an error, the sanitizers report nothing (leaks
# included), no error line is logged after the start-up and the live heap at the end is within
# SLACK_KB of where it was at the first progress line. Prints the figures of each run.
#
#   bench/soak.sh [MOVES] [PRESET]      defaults: 100000 asan
#   SLACK_KB=8192 REPORT=10000 GAMES="link blocks" bench/soak.sh 20000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
moves=${1:-100000}
preset=${2:-asan}
report=${REPORT:-10000}
slack=${SLACK_KB:-8192}
games=${GAMES:-link blocks}

if [[ ${SKIP_BUILD:-0} != 1 ]]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "${JOBS:-6}" --target pebblix
fi
exe="$root/build/$preset/pebblix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
logs=${SOAK_LOGS:-$work}  # the runs' stderr, progress lines included, as they are written
mkdir -p "$logs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

declare -A pid start
for g in $games; do
  start[$g]=$(date +%s)
  "$exe" --headless --autoplay "$g" --moves "$moves" --report "$report" --seed 1 \
    --data-dir "$work/data-$g" >"$logs/$g.out" 2>"$logs/$g.err" &
  pid[$g]=$!
done

fail=0
for g in $games; do
  rc=0
  wait "${pid[$g]}" || rc=$?
  wall=$(($(date +%s) - start[$g]))
  err="$logs/$g.err"
  # The game's own log lines carry their level after the time: "12:00:00.000 error ...".
  errors=$(grep -cE '^[0-9:.]+ (error|exception) ' "$err" || true)
  startup=$(grep -oE '\(([0-9]+) at start-up\)' "$err" | tail -1 | grep -oE '[0-9]+' || echo 0)
  sanitizer=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$err" || true)
  last=$(grep -E '^autoplay: (done|out of time|quit)' "$err" | tail -1 || true)
  first=$(grep -E '^autoplay: progress' "$err" | head -1 || true)
  heap0=$(sed -nE 's/.* heap ([0-9]+) kB.*/\1/p' <<<"$first")
  heap1=$(sed -nE 's/.* heap ([0-9]+) kB.*/\1/p' <<<"$last")
  rss0=$(sed -nE 's/.* rss ([0-9]+) kB.*/\1/p' <<<"$first")
  rss1=$(sed -nE 's/.* rss ([0-9]+) kB.*/\1/p' <<<"$last")
  echo "== $g: exit $rc, ${wall}s wall"
  echo "   ${last#autoplay: }"
  echo "   live heap ${heap0:-?} kB at the first progress line, ${heap1:-?} kB at the end; rss ${rss0:-?} -> ${rss1:-?} kB"
  echo "   sanitizer reports: $sanitizer; error lines after the start-up: $((errors - startup)) (start-up: $startup)"
  grep -E '^[0-9:.]+ (error|exception) |ERROR: |runtime error:' "$err" | head -5 | sed 's/^/   | /'
  if ((rc != 0 || sanitizer != 0 || errors - startup != 0)); then fail=1; fi
  if [[ -n $heap0 && -n $heap1 ]] && ((heap1 - heap0 > slack)); then
    echo "   live heap grew by $((heap1 - heap0)) kB (more than $slack)"
    fail=1
  fi
done
exit $fail
