#!/bin/sh
# A fuzz target's run in the test suite: run-fuzzer.sh <name> <seed folder or ""> <fuzzer command...>
# libFuzzer writes what it finds into its first corpus folder, and a crash's input beside it: here a folder of the
# run's own under TMPDIR, removed after a pass and kept, named, after a failure. Nothing goes into the build, and every
# run starts from the same seeds.
found=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_$1_XXXXXX") || exit 2
seeds=$2
shift 2
"$@" -artifact_prefix="$found/" "$found" ${seeds:+"$seeds"}
status=$?
if [ "$status" = 0 ]; then
  rm -rf "$found"
else
  echo "the run's inputs are kept in $found" >&2
fi
exit "$status"
