#!/usr/bin/env bash
# The two entry points of the README:
#   tools/kx.sh demo   installs, builds and starts the sample game
#   tools/kx.sh test   installs, builds and runs the whole test suite twice:
#                      a gcc build, then a clang AddressSanitizer + UBSan build with the fuzzers
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

tools/install-deps.sh

# Each phase prints how long it took, so a slow run shows where its time went.
timed() { # label, command...
  local label=$1 start=$SECONDS; shift
  "$@"
  echo "== $label: $((SECONDS - start)) s"
}

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  timed "build $dir" cmake --build "$dir" --parallel "$jobs"
}

# Tests that open windows share one virtual display; GL is Mesa's software renderer. The tests already
# run in parallel, so its rasteriser runs on the calling thread, and it writes no shader cache.
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
with_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

run_tests() { # dir, label
  local dir=$1 label=$2
  echo "== tests: $label"
  timed "tests: $label" with_display ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "$jobs"
}

case "${1:-}" in
  demo)
    cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --parallel "$jobs" --target kxgame
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "kxgame needs a display; without one, run: xvfb-run -a tools/kx.sh demo" >&2
      exit 1
    fi
    # The build copies samples/demo beside the executable, which runs from its own folder.
    exec build/app/kxgame "${@:2}"
    ;;
  test)
    # The layout rules first: a breach fails the run before anything is built.
    python3 tools/check-layout.py
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build "release (gcc)"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Keep Mesa's software driver loaded to the end, so leaks inside it stay attributable to it (and
    # suppressed) instead of showing as frames of an unloaded, unknown module.
    mesa_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
    # Unoptimised (Debug, -O0) on purpose: at -O1, the level the sanitizers' makers suggest, the tests ran 55 s faster
    # on two processors but the build took 150 s longer (most of the test time is the game played in real time).
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    [ -f "$mesa_driver" ] && export LD_PRELOAD="$mesa_driver${LD_PRELOAD:+:$LD_PRELOAD}"
    run_tests build-asan "sanitizers (clang, with fuzzers)"
    ;;
  *)
    echo "usage: tools/kx.sh demo|test" >&2
    exit 2
    ;;
esac
