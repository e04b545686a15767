#!/usr/bin/env bash
# Runs a game test on an X server of its own: no other test's window covers its screens or takes its focus, and its
# window manager manages only its windows, so game tests run beside each other and beside the unit tests.
#   own_display.sh <command> [arguments...]
set -uo pipefail
. "$(dirname "$0")/test_lib.sh"
trap stop_display EXIT
trap 'exit 143' TERM INT
start_display
export DISPLAY=$server_display
"$@"
