#!/bin/bash
# Runs a command with the wall clock starting at a fixed afternoon in UTC. The sample mailbox dates its
# mail at fixed times of today, so a run early in the day would find the morning's mail in the future;
# the monotonic clock stays real, so timers and time-outs behave as usual.
set -u
command -v faketime >/dev/null || { echo "faketime is missing (scripts/setup installs it)"; exit 1; }
export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
exec faketime '2026-12-09 15:20:00' "$@"
