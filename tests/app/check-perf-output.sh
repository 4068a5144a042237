#!/bin/bash
# Runs the store timing run and checks the shape of its output: the message count, then the nine
# measurements in their order, each label padded to 28 columns and the time in a 7-column field.
set -u
output=$("$1" --perf) || { echo "wrenfield --perf ended with status $?"; exit 1; }
printf '%s\n' "$output"
labels=(
  "listItems (All Inboxes)" "sidebar counts" "folder counts" "thread(of:)" "one click, whole window"
  "after click: list only" "after click: counts only" "after click: smart boxes only" "after click: change only"
)
mapfile -t lines <<<"$output"
[[ ${#lines[@]} -eq 10 ]] || { echo "expected 10 lines, got ${#lines[@]}"; exit 1; }
[[ ${lines[0]} =~ ^messages:\ [0-9]+$ ]] || { echo "bad first line: ${lines[0]}"; exit 1; }
(( ${lines[0]#messages: } >= 5000 )) || { echo "fewer than 5000 messages"; exit 1; }
for i in "${!labels[@]}"; do
  expected=$(printf '%-28s ' "${labels[$i]}")
  line=${lines[$((i + 1))]}
  [[ ${line:0:${#expected}} == "$expected" ]] || { echo "line $((i + 2)) should start with '$expected': $line"; exit 1; }
  time=${line:${#expected}}
  [[ $time =~ ^\ *[0-9]+\.[0-9]{2}\ ms$ && ${#time} -ge 10 ]] \
    || { echo "line $((i + 2)) has a badly formatted time: $line"; exit 1; }
done
echo "perf output has the expected shape"
