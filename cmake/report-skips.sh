#!/usr/bin/env bash
# usage: report-skips.sh COMMAND [ARGS...]
# A QtTest QSKIP exits 0, which CTest would count as passed. This passes the command's output through
# and exits 77 (the SKIP_RETURN_CODE of our registrations) when the run passed but skipped something;
# a failing run keeps its own exit status, so a skip never hides a failure.
# The output goes through tee, which writes each read as it comes: mawk, Debian's awk, holds a pipe's
# input until it ends, so a test that hung and was killed by CTest's timeout showed no output at all.
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/wrenfield-test-output.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$log"; then
  exit 77
fi
exit "$status"
