#!/usr/bin/env bash
# The two entry points of the README:
#   tools/kx.sh demo   installs, builds and starts the sample game
#   tools/kx.sh test   installs, builds and runs the whole test suite in two passes: a gcc build that plays
#                      the games of the ordinary paths and runs the few unit tests the sanitizers cannot run, then
#                      a clang AddressSanitizer + UBSan build with every unit test, the games of damaged files,
#                      errors, signals and kills, the quiet play-through and the fuzzers
#   tools/kx.sh tsan   builds every test program with ThreadSanitizer and runs every test, or those the ctest
#                      options select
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
  stages+=("$(printf '%-44s %6d s' "$label" $((SECONDS - start)))")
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
  local dir=$1 status=0; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  timed "build $dir" cmake --build "$dir" --parallel "$jobs" || status=$?
  build_made "$dir"
  return $status
}

# Tests that open windows share one virtual display; GL is Mesa's software renderer. The tests already
# run in parallel, so its rasteriser runs on the calling thread, and it writes no shader cache.
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
with_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# A pass runs the tests of its build in stages, each a ctest with a selection of them by label (selection): the games
# (label "kxgame") of the pass, a play-through on a slow build (label "quiet"), the fuzzers (label "fuzz"), and the
# unit tests (the rest). Once the build is made, plan_pass lists what each selection holds (ctest -N) and checks that
# the stages hold every test the build lists but the other pass's games; a stage then fails unless its ctest ran as
# many tests as its selection listed. A ctest that reads a program's test list while it is being written runs a part
# of it and calls itself green; the lists are written once, as each program is linked (cmake/KxHelpers.cmake).
declare -A listed
selection() { # pass, stage: sets sel, the ctest options that select the stage's tests
  case $2 in
    units) sel=(-LE '^(kxgame|quiet|fuzz)$') ;;
    games) sel=(-L "^${1}_pass\$" -LE '^quiet$') ;;
    quiet) sel=(-L '^quiet$') ;;
    fuzz) sel=(-L '^fuzz$') ;;
    other) sel=(-L "^$([ "$1" = release ] && echo sanitizer || echo release)_pass\$") ;;
  esac
}
count_tests() { ctest --test-dir "$1" -N "${@:2}" | sed -n 's/^Total Tests: *//p'; }
# The names of the tests ctest lists for a selection, sorted, one a line.
listed_names() { ctest --test-dir "$1" -N "${@:2}" | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
plan_pass() { # dir, pass, its stages...
  local dir=$1 pass=$2 stage sum=0 total twice
  for stage in "${@:3}" other; do
    selection "$pass" "$stage"
    listed_names "$dir" "${sel[@]}" > "$dir/$stage-listed.txt"
    listed[$dir.$stage]=$(wc -l < "$dir/$stage-listed.txt")
    sum=$((sum + listed[$dir.$stage]))
  done
  total=$(count_tests "$dir")
  twice=$(listed_names "$dir" | uniq -d | head -n 5 | paste -sd ' ')
  if [ -n "$twice" ]; then
    echo "== $dir lists tests twice (two listings of a program's tests written into one file), among them: $twice" >&2
    return 1
  fi
  [ "$sum" = "$total" ] && return 0
  echo "== $dir lists $total tests, and the stages of the $pass pass with the other pass's games select $sum:" \
    "a label puts tests outside every stage, or in two" >&2
  return 1
}
# Runs a stage's ctest (the command after the stage's name, given its selection), its output in <dir>/<stage>-tests.txt,
# with the run's temporary folder as the tests' TMPDIR. Every test's whole output goes to <dir>/<stage>-junit.xml, where
# check_stage finds the cases GoogleTest skipped inside a sanitized program's shard, which ctest itself counts as run.
run_stage() { # dir, pass, stage, command...
  local dir=$1 pass=$2 stage=$3
  shift 3
  selection "$pass" "$stage"
  rm -f "$dir/$stage-junit.xml"
  TMPDIR=$test_tmp "$@" --test-dir "$dir" "${sel[@]}" --output-on-failure --timeout 600 \
    --output-junit "$root/$dir/$stage-junit.xml" --test-output-size-passed 100000000 2>&1 |
    tee "$dir/$stage-tests.txt"
}
# The tests a stage skipped, one a line with its reason ("name: reason"): those ctest skipped (a game's status 77, a
# GoogleTest case listed on its own) and the GoogleTest cases skipped inside a shard, each named after its program's.
skipped_tests() { # junit file
  [ -f "$1" ] || return 0
  python3 - "$1" << 'PY'
import re, sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    name, out = case.get("name"), case.findtext("system-out") or ""
    # GoogleTest says "<file>:<line>: Skipped", the reason's lines, then "[  SKIPPED ] <case> (<n> ms)".
    found = re.findall(r"^[^\n]*: Skipped\n(.*?)\n*^\[  SKIPPED \] (\S+) \(\d+ ms\)$", out, re.M | re.S)
    if case.find("skipped") is not None:
        said = [line for line in out.splitlines() if "skipped" in line] or out.strip().splitlines() or [""]
        reason = found[0][0] if found else said[-1]
        print(f"{name}: {' '.join(reason.split())}")
    elif re.search(r"\.shard\d+$", name):
        for reason, skipped in found:
            print(f"{name.rsplit('.', 1)[0]}: {skipped}: {' '.join(reason.split())}")
PY
}
# The test of a stage that came nearest its time limit ("nearest its limit: <name> 205 s of 900 s"): one creeping up on
# its limit shows in every run's table before it fails one. A test without a limit of its own has the stages' 600 s.
nearest_limit() { # dir, stage
  python3 - "$1/$2-tests.txt" <(ctest --test-dir "$1" --show-only=json-v1) << 'PY'
import json, re, sys
limits = {}
for test in json.load(open(sys.argv[2])).get("tests", []):
    for prop in test.get("properties", []):
        if prop.get("name") == "TIMEOUT":
            limits[test["name"]] = float(prop["value"])
times = re.findall(r"Test +#\d+: (\S+) \.*[^\n]*?([\d.]+) sec$", open(sys.argv[1]).read(), re.M)
if times:
    name, took = max(times, key=lambda t: float(t[1]) / limits.get(t[0], 600))
    print(f"nearest its limit: {name} {float(took):.0f} s of {limits.get(name, 600):.0f} s")
PY
}
# Checks a stage's run against its listing, name by name: a test listed and not run (or run and not listed) is named,
# so that one that drops out shows even when another takes its place in the count. Sets stage_note (the ctest's
# closing line, the tests run against those listed, and the skipped ones, which it names with their reasons).
check_stage() { # dir, stage
  local output=$1/$2-tests.txt ran skipped missing extra nearest
  ran=$(sed -n 's/^.* tests failed out of \([0-9]*\)$/\1/p' "$output" | tail -n 1)
  skipped_tests "$1/$2-junit.xml" > "$1/$2-skipped.txt" || echo "== $1, $2: the skipped tests could not be read" >&2
  skipped=$(grep -c . "$1/$2-skipped.txt" || true)
  [ "$skipped" = 0 ] || sed "s|^|== $1, $2: skipped |" "$1/$2-skipped.txt"
  stage_note="$(grep -E "tests passed|No tests were found" "$output" | tail -n 1 || true)"
  stage_note+="${stage_note:+; }ran ${ran:-0} of ${listed[$1.$2]} listed"
  [ "$skipped" = 0 ] || stage_note+=", $skipped skipped"
  nearest=$(nearest_limit "$1" "$2" || true)
  stage_note+="${nearest:+; $nearest}"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$output" | sort > "$1/$2-ran.txt"
  missing=$(comm -23 "$1/$2-listed.txt" "$1/$2-ran.txt" | head -n 10 | paste -sd ' ')
  extra=$(comm -13 "$1/$2-listed.txt" "$1/$2-ran.txt" | head -n 10 | paste -sd ' ')
  [ -z "$missing" ] || echo "== $1, $2: listed and not run: $missing" >&2
  [ -z "$extra" ] || echo "== $1, $2: run and not listed: $extra" >&2
  [ "${ran:-0}" = "${listed[$1.$2]}" ] && [ -z "$missing$extra" ] && return 0
  echo "== $1, $2: ctest ran ${ran:-0} of the ${listed[$1.$2]} tests its selection lists" >&2
  return 1
}
# A foreground stage: timed, its output shown as it comes.
stage() { # dir, pass, stage, table label, command...
  local dir=$1 stage=$3 status=0
  timed "$4" run_stage "$1" "$2" "$3" "${@:5}" || status=$?
  check_stage "$dir" "$stage" || status=1
  stages[-1]+="   $stage_note"
  return $status
}
# A stage beside the others (start_stage), whose output and table row follow when it is waited for (finish_stage);
# its time is its ctest's.
start_stage() { # dir, pass, stage, command...
  run_stage "$@" > /dev/null &
  background[$1.$3]=$!
}
finish_stage() { # dir, stage, table label
  local status=0 real
  wait "${background[$1.$2]}" || status=$?
  cat "$1/$2-tests.txt"
  check_stage "$1" "$2" || status=1
  real=$(sed -n 's/^Total Test time (real) = *\([0-9]*\).*/\1/p' "$1/$2-tests.txt")
  stages+=("$(printf '%-44s %6s s   %s' "$3" "${real:-?}" "$stage_note")")
  return $status
}
declare -A background

# The game tests (label "kxgame") spend most of their time waiting for the game, which plays in real time at a capped
# frame rate, and each has an X server of its own: they run in a ctest of their own, a few at a time, beside
# the other tests, which keep one job per processor. Their output follows the others'. A test that plays recorded
# input on a slow build (label "quiet") runs first, with nothing but the fuzzers beside it.
# What the sanitizer pass preloads goes to the games alone (tests/app/test_lib.sh), not to every shell tool a game
# test starts: loading Mesa's driver costs each process a third of a second.
start_games() { # dir, pass, games at a time
  start_stage "$1" "$2" games env -u LD_PRELOAD KX_GAME_PRELOAD="${LD_PRELOAD:-}" ctest -j "$3"
}
run_units() { # dir, pass, table label
  stage "$1" "$2" units "$3" with_display ctest -j "$jobs"
}
# While the quiet play-through plays, the fuzzers (each one process busy with its inputs, no window) run one at a
# time on the first processor, and the game has the others: the processors the play-through leaves idle do their
# work, and what they have not done by its end runs beside the next stage.
run_quiet() { # dir, pass, label
  start_stage "$1" "$2" fuzz with_display \
    taskset -c "$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')" ctest
  stage "$1" "$2" quiet "tests: $3, the quiet play-through" \
    env -u LD_PRELOAD KX_GAME_PRELOAD="${LD_PRELOAD:-}" ctest
}
# Every test keeps its files in a scratch folder of its own, removed after a pass (a failed test keeps it and names
# it): the tests get a temporary folder of the run's own (test_tmp), and after the passes neither it nor the checkout
# may hold anything the tests left. The checkout's own changes before the run (tree_state) are left out of the
# comparison; a failed run still names what it finds.
tree_state() { # one line per file that differs from the last commit: its content's hash and its path
  local entry path
  git -C "$root" status --porcelain=v1 -z --untracked-files=all --no-renames | while IFS= read -r -d '' entry; do
    path=${entry:3}
    if [ -f "$root/$path" ]; then
      printf '%s %s\n' "$(git -C "$root" hash-object -- "$path")" "$path"
    else
      printf 'gone %s\n' "$path"
    fi
  done
}
# The tests run from the builds' test folders (tests/ of build/ and build-asan/), and write nothing there either: what
# a build makes there is listed once it is made (build_made), and what the tests added or changed since is named.
# The stage outputs and ctest's own Testing/ lie outside tests/.
declare -A build_state
test_folder_state() { # dir: one line per file below its tests/: modification time, size, path
  [ -d "$1/tests" ] || return 0
  find "$1/tests" -type f -printf '%T@ %s %p\n' | sort
}
build_made() { # dir
  build_state[$1]=$(test_folder_state "$1")
}
left_in_builds() { # the files below the builds' test folders that are new or changed since each build was made
  local dir
  for dir in "${!build_state[@]}"; do
    comm -13 <(printf '%s\n' "${build_state[$dir]}") <(test_folder_state "$dir") | cut -d' ' -f3-
  done
}
left_behind() { # status of the run so far: 0 when the tests left nothing; adds its row to the stage table
  local changed left built
  changed=$(comm -13 <(printf '%s\n' "$tree_before" | sort) <(tree_state | sort) | cut -d' ' -f2-)
  left=$(find "$test_tmp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
  built=$(left_in_builds | sort)
  stages+=("$(printf '%-44s %8s   %s in the checkout, %s in the temporary folder, %s in the builds'"'"' test folders' \
    "files the tests left" "" "$(grep -c . <<< "$changed")" "$(grep -c . <<< "$left")" "$(grep -c . <<< "$built")")")
  [ -z "$changed" ] && [ -z "$left" ] && [ -z "$built" ] && return 0
  if [ "$1" = 0 ]; then
    echo "== the tests left files behind:" >&2
  else
    echo "== files left behind (a failed test keeps its folder):" >&2
  fi
  [ -z "$changed" ] || sed 's/^/   in the checkout: /' <<< "$changed" >&2
  [ -z "$left" ] || sed "s|^|   in $test_tmp: |" <<< "$left" >&2
  [ -z "$built" ] || sed "s|^$root/|   in the build: |" <<< "$built" >&2
  return 1
}
# The end of a test run, however it ends: the check of what the tests left, then the stage table; a run that passed
# fails when the tests left anything. An empty temporary folder goes.
end_test_run() {
  local status=$?
  if [ -n "${test_tmp:-}" ]; then
    left_behind "$status" || status=1
    rmdir "$test_tmp" 2> /dev/null || true
  fi
  stage_table
  exit "$status"
}

case "${1:-}" in
  demo)
    # Said before the build, which would otherwise take minutes only to end here.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "kxgame needs a display; without one, run: xvfb-run -a tools/kx.sh demo" >&2
      exit 1
    fi
    # The options as a build of one's own has them (the defaults): the test command's gcc build leaves the unit tests
    # off and compiles at -O1 in the cache of build/, and a later "cmake --build build" would silently keep that. The
    # engine compiled at the other level after a test run comes from the compiler cache when it has not changed.
    cmake -S "$root" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_UNIT_TESTS=ON -DKX_OPTIMIZE= \
      -DKX_BENCH_UNOPTIMISED=OFF >/dev/null
    cmake --build build --parallel "$jobs" --target kxgame
    # The build copies samples/demo beside the executable, which runs from its own folder.
    exec build/app/kxgame "${@:2}"
    ;;
  test)
    trap end_test_run EXIT
    tree_before=$(tree_state)
    test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kx-test.XXXXXX")
    # A version manager's shim (pyenv's, for one) runs shell scripts before every python3 it starts: seconds each on a
    # loaded machine, and the game tests start python3 hundreds of times. They call the interpreter the shim
    # resolves to through a launcher of their own.
    mkdir -p "$root/build/tools-path"
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$(python3 -c 'import sys; print(sys.executable)')" > "$root/build/tools-path/python3"
    chmod +x "$root/build/tools-path/python3"
    export PATH=$root/build/tools-path:$PATH
    # The layout rules first: a breach fails the run before anything is built.
    timed "layout check" python3 tools/check-layout.py
    # The unit tests run in the sanitizer pass, which checks the memory of every path they take: the gcc build makes
    # the game, the benchmarks and of the unit tests only the few the sanitizers cannot run (KX_UNIT_TESTS off).
    # At -O1 (KX_OPTIMIZE, CMakeLists.txt): the games it plays keep their times, and it compiles in 85 % of -O2's time; the
    # benchmarks, which no stage runs, at -O0.
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_UNIT_TESTS=OFF -DKX_OPTIMIZE=-O1 \
      -DKX_BENCH_UNOPTIMISED=ON
    plan_pass build release units games
    # Each game test plays in one pass (tests/app/CMakeLists.txt): the release pass's (the busy play-through among
    # them) play on while the sanitizer build compiles, as they wait on the game more than they use the processors;
    # a failure of the release pass ends the run before the sanitizer tests.
    status=0
    start_games build release "$jobs"
    run_units build release "tests: release (gcc), the unsanitized units" || status=1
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
    finish_stage build games "tests: release (gcc), the games (alongside)" || status=1
    [ "$status" = 0 ]
    plan_pass build-asan sanitizer quiet fuzz units games
    [ -f "$mesa_driver" ] && export LD_PRELOAD="$mesa_driver${LD_PRELOAD:+:$LD_PRELOAD}"
    run_quiet build-asan sanitizer "sanitizers (clang, with fuzzers)" || status=1
    # A sanitized game needs several times the processor of a release one: fewer of them at a time.
    start_games build-asan sanitizer "$(( jobs / 3 > 2 ? jobs / 3 : 2 ))"
    run_units build-asan sanitizer "tests: sanitizers (clang), all but the games" || status=1
    finish_stage build-asan games "tests: sanitizers (clang), the games (alongside)" || status=1
    finish_stage build-asan fuzz "tests: sanitizers (clang), the fuzzers (from the quiet play)" || status=1
    [ "$status" = 0 ]
    ;;
  tsan)
    # Every test program under ThreadSanitizer, by hand (not in CI: docs/building.md): every test the build lists, the
    # games and the Lua suites among them, or those the ctest options given select.
    # The commands' death tests fork the test's process, threads and all, and the child starts a thread to watch its
    # command: ThreadSanitizer goes on there when told to. A report ends a process with status 1, as AddressSanitizer's
    # does, which the crash tests take for the report of their crash. Reports of libraries that are not ours go by the
    # suppressions (tools/tsan.supp, each entry with its reason).
    # Every report is also written to a file of its own (log_path, the process id after the name): a race in a game
    # the test kills, in a child whose status a crash test reads as its crash, or in one whose standard error goes
    # nowhere, ends no test by its status, so the run fails on the files instead. A crash test's deliberate crash is
    # reported there too ("ERROR: ThreadSanitizer: SEGV"), and its test reads its status: only a race, a misuse of a
    # lock or a thread, or the sanitizer's own failure ("WARNING:", "CHECK failed", "FATAL") fails the run.
    # The lock-order checker stays off: the sound pool's device change holds its own lock and each of its 64 channels'
    # at once, by design (no channel may be used while the device goes), past the 64 locks a thread may hold in the
    # checker's table, whose check then aborts the process. The races are checked all the same.
    # A folder of reports for each run, so that runs of parts side by side keep theirs apart.
    reports=$root/build-tsan/tsan-reports/$(date +%Y%m%d-%H%M%S)-$$
    export TSAN_OPTIONS="die_after_fork=0:exitcode=1:detect_deadlocks=0:suppressions=$root/tools/tsan.supp:log_path=$reports/report${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    configure_and_build build-tsan -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE_THREAD=ON -DKX_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    mkdir -p "$reports"
    status=0
    timed "tests: ThreadSanitizer (clang)" with_display ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
      "${@:2}" || status=1
    found=$(grep -l -E 'WARNING: ThreadSanitizer|ThreadSanitizer: CHECK failed|FATAL: ThreadSanitizer' \
      "$reports"/* 2> /dev/null || true)
    if [ -n "$found" ]; then
      echo "== ThreadSanitizer reports ($(grep -c . <<< "$found") processes; each in its file under $reports):" >&2
      while read -r file; do
        printf -- '-- %s\n' "$file" >&2
        head -n 60 "$file" >&2
      done <<< "$found"
      status=1
    else
      echo "== no ThreadSanitizer report ($(find "$reports" -type f | wc -l) files of deliberate crashes)"
    fi
    stage_table
    exit "$status"
    ;;
  *)
    echo "usage: tools/kx.sh demo|test|tsan [ctest options]" >&2
    exit 2
    ;;
esac
