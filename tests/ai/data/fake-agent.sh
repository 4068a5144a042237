#!/bin/sh
# Stands in for claude, codex, opencode and agy: records what it was given into $FAKE_RECORD and
# answers the way the agent named by its own file name does. $FAKE_MODE picks a failure.
rec="$FAKE_RECORD"
: > "$rec/argv"
for a in "$@"; do printf '%s\0' "$a" >> "$rec/argv"; done
cat > "$rec/stdin"
env > "$rec/env"
pwd > "$rec/dir"
stat -c %a . >> "$rec/dir"
case "$FAKE_MODE" in
  hang) exec sleep 30 ;;
  signin) printf 'Failed to authenticate: OAuth session expired and could not be refreshed\n' >&2; exit 1 ;;
  fail) printf 'see https://status.fixture.example/x\nError: model not found\nat main (cli.js:1)\n' >&2; exit 2 ;;
  quiet) printf 'warning: quota almost used\n' >&2; exit 0 ;;
  oc-error) printf '{"type":"error","error":{"name":"APIError","data":{"message":"Free usage limit reached."}}}\n'; exit 0 ;;
esac
case "$(basename "$0")" in
  codex)
    prev=""
    for a in "$@"; do
      if [ "$prev" = "-o" ]; then printf '  codex answer\n' > "$a"; fi
      prev="$a"
    done ;;
  opencode)
    printf '{"type":"step_start"}\n{"type":"text","part":{"text":"open"}}\n{"type":"text","part":{"text":" answer "}}\n' ;;
  *)
    printf '\033[1;31mplain answer\033[0m\n' ;;
esac
