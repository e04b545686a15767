#!/usr/bin/env bash
# Runs a game test on an X server of its own: no other test's window covers its screens or takes its focus, and its
# window manager manages only its windows, so game tests run beside each other and beside the unit tests.
# With KX_ONE_PROCESSOR=1 the test runs on one processor of those it was given, the last one (a test that keeps
# its processors busy on purpose then leaves the others to the rest).
#   own_display.sh <command> [arguments...]
set -uo pipefail
. "$(dirname "$0")/test_lib.sh"
if [ -n "${KX_ONE_PROCESSOR:-}" ]; then
  processors=$(taskset -pc $$ | sed 's/.*: //')
  KX_ONE_PROCESSOR="" exec taskset -c "${processors##*[,-]}" bash "$0" "$@"
fi
trap stop_display EXIT
trap 'exit 143' TERM INT
start_display
export DISPLAY=$server_display
"$@"
