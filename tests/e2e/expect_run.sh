#!/usr/bin/env bash
# expect_run.sh STATUS REGEX -- COMMAND...: runs COMMAND, passes if it exits with STATUS and its
# output (stdout + stderr) matches REGEX.
set -u
want=$1
regex=$2
shift 3
out=$("$@" 2>&1)
got=$?
printf '%s\n' "$out"
if [ "$got" -ne "$want" ]; then
  echo "expected exit status $want, got $got"
  exit 1
fi
if ! printf '%s\n' "$out" | grep -E -q -- "$regex"; then
  echo "output does not match: $regex"
  exit 1
fi
echo "ok: status $got, output matches"
