#!/bin/bash
# Runs the AI check run against the loopback model service of mock-model.py as Custom AI without a
# key: every check must pass, so the run's requests, the AI layer's HTTP backend and the judgements
# fit together. A real model service is never asked.
set -u
program=$1
here=$(dirname "$0")
folder=$(mktemp -d)
/usr/bin/python3 "$here/mock-model.py" "$folder/port" &
mock=$!
trap 'kill "$mock" 2>/dev/null; rm -rf "$folder"' EXIT
# Python starts slowly on a loaded machine; this waits for the port, it times nothing.
for _ in $(seq 300); do
  [[ -s $folder/port ]] && break
  sleep 0.1
done
[[ -s $folder/port ]] || { echo "the mock model service did not start"; exit 1; }
"$here/fixed-clock.sh" "$program" --selftest-ai --ai-provider=custom "--ai-base=http://127.0.0.1:$(cat "$folder/port")/v1"
status=$?
[[ $status -eq 0 ]] || { echo "$status AI check(s) failed against the mock model service"; exit 1; }
