#!/bin/bash
# Runs the AI check run with the AI turned off and compares its whole output and exit status with the
# pinned expectation: the checks that need no model pass, every model request fails with the "AI is
# off" sentence. Nothing here reaches a model service. The sample mailbox is dated from the clock, so
# the run gets a fixed clock and zone, and the elapsed seconds of timed titles are masked.
set -u
program=$1
expected=$2
here=$(dirname "$0")
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$here/fixed-clock.sh" "$program" --selftest-ai --ai-provider=off >"$actual"
status=$?
sed -i -E 's/ \([0-9]+\.[0-9]s\)$/ (…s)/' "$actual"
if ! diff -u "$expected" "$actual"; then
  echo "the output differs from $expected"
  exit 1
fi
failed=$(grep -c '^  ✗ ' "$actual")
[[ $status -eq $failed ]] || { echo "exit status $status, expected $failed (one per failed check)"; exit 1; }
echo "output and exit status as pinned"
