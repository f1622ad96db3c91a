#!/usr/bin/env bash
# services_run.sh DATA_DIR DUMP CHECK... -- COMMAND...: runs COMMAND on a fresh DATA_DIR (removed
# first, with DUMP, so a remembered consent answer or old events cannot leak in); it must exit 0.
# Then each CHECK must hold:
#   sql:QUERY=>EXPECTED   the rows of `sqlite3 DATA_DIR/analytics.sqlite3 QUERY`
#   jq:FILTER=>EXPECTED   `jq -c FILTER DUMP`
# EXPECTED lists the output lines separated by ";;".
set -u
data=$1
dump=$2
shift 2
checks=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  checks+=("$1")
  shift
done
shift
rm -rf "$data" "$dump"
"$@"
got=$?
if [ "$got" -ne 0 ]; then
  echo "expected exit status 0, got $got"
  exit 1
fi
status=0
for c in "${checks[@]}"; do
  kind=${c%%:*}
  rest=${c#*:}
  what=${rest%%=>*}
  want=${rest#*=>}
  case $kind in
    sql) out=$(sqlite3 "$data/analytics.sqlite3" "$what" 2>&1) ;;
    jq) out=$(jq -c "$what" "$dump" 2>&1) ;;
    *) echo "unknown check $c"; exit 1 ;;
  esac
  want=${want//;;/$'\n'}
  if [ "$out" != "$want" ]; then
    printf 'check failed: %s\n  expected: %s\n  got:      %s\n' "$what" "$want" "$out"
    status=1
  else
    printf 'ok: %s\n' "$what"
  fi
done
exit $status
