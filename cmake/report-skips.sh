#!/usr/bin/env bash
# usage: report-skips.sh COMMAND [ARGS...]
# A QtTest QSKIP exits 0, which CTest would count as passed. This passes the command's output through
# and exits 77 (the SKIP_RETURN_CODE of our registrations) when the run passed but skipped something;
# a failing run keeps its own exit status, so a skip never hides a failure.
set -uo pipefail
"$@" 2>&1 | awk '{ print; fflush() } /^SKIP   : / { skipped = 1 } END { exit skipped }'
status=("${PIPESTATUS[@]}")
if [ "${status[0]}" -eq 0 ] && [ "${status[1]}" -eq 1 ]; then
  exit 77
fi
exit "${status[0]}"
