#!/usr/bin/env bash
# usage: private-data-home.sh COMMAND [ARGS...]
# Runs the command with a data home of its own, made fresh (0700) and removed afterwards. A test that
# reaches the application's shared store or sender pictures outside a test mode opens the data root
# under XDG_DATA_HOME: without this it would read and write the user's own mail folder.
set -uo pipefail
data_home=$(mktemp -d "${TMPDIR:-/tmp}/wrenfield-data-home.XXXXXX") || exit 1
trap 'rm -rf "$data_home"' EXIT
XDG_DATA_HOME=$data_home "$@"
