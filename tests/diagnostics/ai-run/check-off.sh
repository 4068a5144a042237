#!/bin/bash
# Runs the AI check run with the AI turned off and compares its whole output and exit status with the
# pinned expectation: the checks that need no model pass, every model request fails with the "AI is
# off" sentence. Nothing here reaches a model service.
set -u
program=$1
expected=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$program" --selftest-ai --ai-provider=off >"$actual"
status=$?
if ! diff -u "$expected" "$actual"; then
  echo "the output differs from $expected"
  exit 1
fi
failed=$(grep -c '^  ✗ ' "$actual")
[[ $status -eq $failed ]] || { echo "exit status $status, expected $failed (one per failed check)"; exit 1; }
echo "output and exit status as pinned"
