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

# Each stage prints how long it took, and the run ends with a table of them (also when a stage fails), so a slow
# run shows where its time went.
stages=()
timed() { # label, command...
  local label=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  stages+=("$(printf '%-44s %6d s%s' "$label" $((SECONDS - start)) "${stage_note:+   $stage_note}")")
  stage_note=""
  echo "== $label: $((SECONDS - start)) s"
  return $status
}
stage_table() {
  [ ${#stages[@]} -gt 0 ] || return 0
  echo "== stages"
  printf '   %s\n' "${stages[@]}"
  printf '   %-44s %6d s\n' "whole run" "$SECONDS"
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

# The game tests (label "kxgame") spend most of their time waiting for the game, which plays in real time at a capped
# frame rate, and each has an X server of its own: they run in a ctest of their own, a few at a time, beside
# the other tests, which keep one job per processor. Their output follows the others'. A test that plays recorded
# input on a slow build (label "quiet") runs first, with nothing but the fuzzers beside it (run_quiet). A pass plays
# the games whose label matches its pattern.
# What the sanitizer pass preloads goes to the games alone (tests/app/test_lib.sh), not to every shell tool a game
# test starts: loading Mesa's driver costs each process a third of a second.
start_games() { # dir, games at a time, label pattern of its games
  env -u LD_PRELOAD KX_GAME_PRELOAD="${LD_PRELOAD:-}" ctest --test-dir "$1" -L "$3" -LE '^quiet$' \
    --output-on-failure --timeout 600 -j "$2" > "$1/game-tests.txt" 2>&1 &
  game_run=$!
}
finish_games() { # dir, label
  local status=0 real
  wait "$game_run" || status=$?
  cat "$1/game-tests.txt"
  real=$(sed -n 's/^Total Test time (real) = *\([0-9]*\).*/\1/p' "$1/game-tests.txt")
  stages+=("$(printf '%-44s %6s s   %s' "tests: $2, the games (alongside)" "${real:-?}" "$(closing_line "$1/game-tests.txt")")")
  return $status
}
# While the quiet play-through plays, the fuzzers (label "fuzz", each one process busy with its inputs, no window)
# run one at a time on the first processor, and the game has the others: the processors the play-through leaves
# idle do their work, and what they have not done by its end runs beside the next stage.
run_quiet() { # dir, label
  [ -n "$(ctest --test-dir "$1" -N -L '^quiet$' | grep 'Test *#' || true)" ] || return 0
  taskset -c "$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" -L '^fuzz$' --output-on-failure --timeout 600 \
    > "$1/fuzz-tests.txt" 2>&1 &
  fuzz_run=$!
  timed "tests: $2, the quiet play-through" ctest_noted env -u LD_PRELOAD KX_GAME_PRELOAD="${LD_PRELOAD:-}" \
    ctest --test-dir "$1" -L '^quiet$' --output-on-failure --timeout 600
}
finish_fuzzers() { # dir, label
  [ -n "${fuzz_run:-}" ] || return 0
  local status=0 real
  wait "$fuzz_run" || status=$?
  fuzz_run=""
  cat "$1/fuzz-tests.txt"
  real=$(sed -n 's/^Total Test time (real) = *\([0-9]*\).*/\1/p' "$1/fuzz-tests.txt")
  stages+=("$(printf '%-44s %6s s   %s' "tests: $2, the fuzzers (from the quiet play)" "${real:-?}" "$(closing_line "$1/fuzz-tests.txt")")")
  return $status
}
run_units() { # dir, label
  local skip='kxgame|quiet'
  [ -z "${fuzz_run:-}" ] || skip+='|fuzz'
  timed "tests: $2, all but the games" ctest_noted with_display ctest --test-dir "$1" -LE "^($skip)\$" \
    --output-on-failure --timeout 600 -j "$jobs"
}
closing_line() { grep -E "tests passed|No tests were found" "$1" | tail -n 1 || true; }
# Runs ctest and keeps its closing line for the table.
ctest_noted() {
  local output status=0
  output=$(mktemp)
  "$@" 2>&1 | tee "$output" || status=$?
  stage_note=$(closing_line "$output")
  rm -f "$output"
  return $status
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
    trap stage_table EXIT
    # A version manager's shim (pyenv's, for one) runs shell scripts before every python3 it starts: seconds each on a
    # loaded machine, and the game tests start python3 hundreds of times. They call the interpreter the shim
    # resolves to through a launcher of their own.
    mkdir -p "$root/build/tools-path"
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$(python3 -c 'import sys; print(sys.executable)')" > "$root/build/tools-path/python3"
    chmod +x "$root/build/tools-path/python3"
    export PATH=$root/build/tools-path:$PATH
    # The layout rules first: a breach fails the run before anything is built.
    timed "layout check" python3 tools/check-layout.py
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Each game test plays in one pass (tests/app/CMakeLists.txt): the release pass's (the busy play-through among
    # them) play on while the sanitizer build compiles, as they wait on the game more than they use the processors;
    # a failure of the release pass ends the run before the sanitizer tests.
    status=0
    start_games build "$jobs" '^release_pass$'
    run_units build "release (gcc)" || status=1
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Keep Mesa's software driver loaded to the end, so leaks inside it stay attributable to it (and
    # suppressed) instead of showing as frames of an unloaded, unknown module.
    mesa_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
    # Unoptimised (Debug, -O0) on purpose: at -O1, the level the sanitizers' makers suggest, the tests ran 55 s faster
    # on two processors but the build took 150 s longer (most of the test time is the game played in real time).
    [ "$status" != 0 ] || configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || status=1
    finish_games build "release (gcc)" || status=1
    [ "$status" = 0 ]
    [ -f "$mesa_driver" ] && export LD_PRELOAD="$mesa_driver${LD_PRELOAD:+:$LD_PRELOAD}"
    run_quiet build-asan "sanitizers (clang, with fuzzers)" || status=1
    # A sanitized game needs several times the processor of a release one: fewer of them at a time.
    start_games build-asan "$(( jobs / 3 > 2 ? jobs / 3 : 2 ))" '^sanitizer_pass$'
    run_units build-asan "sanitizers (clang, with fuzzers)" || status=1
    finish_games build-asan "sanitizers (clang, with fuzzers)" || status=1
    finish_fuzzers build-asan "sanitizers (clang, with fuzzers)" || status=1
    [ "$status" = 0 ]
    ;;
  *)
    echo "usage: tools/kx.sh demo|test" >&2
    exit 2
    ;;
esac
