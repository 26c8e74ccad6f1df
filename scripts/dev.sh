#!/usr/bin/env bash
# Pebblix developer entry point.
#   scripts/dev.sh play   install what the game needs, build it (release) and start it in a window
#   scripts/dev.sh test   install, build the normal and the sanitizer configuration, run every test in both,
#                         the engine's threaded tests under ThreadSanitizer, then every fuzz target for a
#                         few seconds (clang, libFuzzer)
#   scripts/dev.sh tsan   install, build every threaded test folder and the game under ThreadSanitizer, run
#                         them and both bots (2000 moves each, PEBBLIX_TSAN_MOVES to change)
#   scripts/dev.sh deps   only install the packages
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev libcxxopts-dev libspdlog-dev
  libfribidi-dev libunibreak-dev libpng-dev
  librsvg2-dev libcairo2-dev libfreetype-dev
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev python3 chromium
  clang-14 libclang-rt-14-dev
  python3-fonttools xvfb python3-pil
  libvorbis-dev
)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

njobs() { nproc 2>/dev/null || echo 2; }

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(njobs)"
}

# What ctest's tsan preset sets, for the bots run outside ctest.
export_tsan_options() {
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
}

case "${1:-}" in
  deps) deps ;;
  play)
    deps
    build release
    exec ./build/release/pebblix "${@:2}"
    ;;
  test)
    deps
    build release
    ctest --preset release -j "$(njobs)"
    build asan
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset asan -j "$(njobs)"
    # The engine's own threads (decode workers, the audio threads, logging from any thread) under
    # ThreadSanitizer: two test programs, a few minutes. The whole game under it is `dev.sh tsan`.
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan -j "$(njobs)" --target test_engine test_engine_backend
    ctest --preset tsan -j "$(njobs)" -R '^engine(_backend)?[.]'
    build fuzz
    ctest --preset fuzz -j "$(njobs)" -V >build/fuzz/fuzz.log 2>&1 || { cat build/fuzz/fuzz.log; exit 1; }
    grep -- "-- .*number_of_executed_units" build/fuzz/fuzz.log
    ;;
  tsan)
    deps
    build tsan
    ctest --preset tsan -j "$(njobs)"
    export_tsan_options
    moves="${PEBBLIX_TSAN_MOVES:-2000}"
    data="$(mktemp -d)"
    declare -A bots
    for game in link blocks; do
      ./build/tsan/pebblix --headless --autoplay "$game" --moves "$moves" --data-dir "$data/$game" \
        >"build/tsan/bot_$game.log" 2>&1 &
      bots[$game]=$!
    done
    status=0
    for game in link blocks; do
      if wait "${bots[$game]}"; then
        grep "autoplay: done" "build/tsan/bot_$game.log"
      else
        status=1
        tail -n 60 "build/tsan/bot_$game.log"
      fi
    done
    rm -rf "$data"
    exit $status
    ;;
  *)
    echo "usage: scripts/dev.sh play|test|tsan|deps" >&2
    exit 2
    ;;
esac
