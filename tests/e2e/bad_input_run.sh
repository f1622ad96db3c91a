#!/usr/bin/env bash
# bad_input_run.sh TABLE NAME GAME DEMO WORKDIR: runs the row NAME of the bad-input table
# (bad_inputs.tsv): its command with {game}, {demo}, {data} (a fresh data folder), {out} (a
# scratch folder), {fixtures} (data/bad_inputs) and {script} (the row's script, written to a
# file) filled in, and passes when it exits with the row's status and its output matches the
# row's pattern.
set -u
table=$1 name=$2 game=$3 demo=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
row=$(awk -F'\t' -v n="$name" '$1 == n {print; exit}' "$table")
if [ -z "$row" ]; then
  echo "no row $name in $table"
  exit 1
fi
IFS=$'\t' read -r _ status pattern script command <<<"$row"
dir="$work/$name"
rm -rf "$dir"
mkdir -p "$dir/data" "$dir/out"
script=${script//\{out\}/$dir/out}
if [ "$script" != "-" ]; then printf '%s\n' "$script" >"$dir/script.json"; fi
pattern=${pattern//\{out\}/$dir/out}
command=${command//\{game\}/$game}
command=${command//\{demo\}/$demo}
command=${command//\{data\}/$dir/data}
command=${command//\{out\}/$dir/out}
command=${command//\{fixtures\}/$here/data/bad_inputs}
command=${command//\{script\}/$dir/script.json}
eval "set -- $command"
exec "$here/expect_run.sh" "$status" "$pattern" -- "$@"
