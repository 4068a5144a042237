#!/usr/bin/env python3
# usage: test-rest.py ITEM... -- COMMAND...
# Runs the QtTest program of COMMAND on every test function and data row that no ITEM names; an ITEM is a
# function, or FUNCTION:ROW for one row. A long test's other CTest entries run the ITEMs, this one the
# rest, so a function or row added later runs without anyone listing it. An ITEM the program does not
# have fails the run: the entry that names it would otherwise fail alone, and a renamed row could pass
# unnoticed in neither.
import os
import subprocess
import sys

args = sys.argv[1:]
if "--" not in args:
    sys.exit("usage: test-rest.py ITEM... -- COMMAND...")
split = args.index("--")
items, command = set(args[:split]), args[split + 1:]

# One line per row, "Class function row", or "Class function" for a function without rows.
listing = subprocess.run(command + ["-datatags"], stdout=subprocess.PIPE, text=True)
if listing.returncode != 0:
    sys.stdout.write(listing.stdout)
    sys.exit(listing.returncode)
rows = {}
for line in listing.stdout.splitlines():
    fields = line.split(" ", 2)
    if len(fields) >= 2:
        rows.setdefault(fields[1], []).append(fields[2] if len(fields) == 3 else None)

known = set(rows) | {f"{function}:{row}" for function, tags in rows.items() for row in tags if row is not None}
unknown = sorted(items - known)
if unknown:
    sys.exit("not in the program: " + ", ".join(unknown))

named = {item.split(":", 1)[0] for item in items}
rest = []
for function, tags in rows.items():
    if function in items:
        continue
    if function not in named:
        rest.append(function)
        continue
    rest += [f"{function}:{row}" for row in tags if f"{function}:{row}" not in items]
if not rest:
    print("Every function and row runs in another entry.")
    sys.exit(0)
sys.stdout.flush()
os.execvp(command[0], command + rest)
