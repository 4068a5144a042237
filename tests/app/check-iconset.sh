#!/usr/bin/env bash
# `wrenfield --make-iconset DIR` writes the ten icon files with their pixel sizes, into a folder
# made with its parents, and ends with status 0.
set -euo pipefail
wrenfield="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dir="$work/new/icons.iconset"
"$wrenfield" --make-iconset "$dir" --selftest-features
failed=0
for entry in icon_16x16:16 icon_16x16@2x:32 icon_32x32:32 icon_32x32@2x:64 icon_128x128:128 \
             icon_128x128@2x:256 icon_256x256:256 icon_256x256@2x:512 icon_512x512:512 icon_512x512@2x:1024; do
  name="${entry%%:*}.png"
  side="${entry##*:}"
  file="$dir/$name"
  if [ ! -f "$file" ]; then echo "missing $name"; failed=$((failed + 1)); continue; fi
  # PNG width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$file" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  if [ "$w" != "$side" ] || [ "$h" != "$side" ]; then echo "$name is ${w}x${h}, not ${side}x${side}"; failed=$((failed + 1)); fi
done
count=$(ls "$dir" | wc -l)
[ "$count" -eq 10 ] || { echo "$count files, not 10"; failed=$((failed + 1)); }
cmp -s "$dir/icon_16x16@2x.png" "$dir/icon_32x32.png" || { echo "the two 32-pixel files differ"; failed=$((failed + 1)); }
[ "$failed" -eq 0 ] && echo "icon set complete"
