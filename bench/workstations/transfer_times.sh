#!/usr/bin/env bash
# Times of moving a clinic onto a server and of the server's backup and
# restore, each by the command a clinic types (a program run by hand, never
# a timed test):
#   copy-db  DB -> server     the move of "Several PCs", step 4
#   backup   server -> file   mazurel-admin backup URI DEST.db
#   restore  file -> server   mazurel-admin restore BACKUP.db URI --yes
#   copy-db  server -> file   the way back to one PC
#
#   bench/workstations/transfer_times.sh DB [URI] [BUILD_DIR]
#
# DB is a clinic file (the ten-year demo database of mazurel-admin demo-db).
# URI names an empty database on a real server (a clinic's own settings),
# which is left holding the clinic;
# without it a throwaway server is started (scripts/test-server.sh), which
# runs without fsync and so is faster than a real one.
set -euo pipefail
cd "$(dirname "$0")/../.."
db=$(realpath "$1")
uri=${2:-}
bin=$(realpath "${3:-build}")/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$uri" ]; then
  source scripts/test-server.sh
  trap 'rm -rf "$work"; stop_test_server' EXIT
  uri="${MAZUREL_TEST_PG/\/\/\/postgres\?////clinic?}"
  psql "$MAZUREL_TEST_PG" -qc "create database clinic template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'"
fi

printf 'database: %s (%s MB)\n' "$db" "$(( $(stat -c %s "$db") / 1000000 ))"

# step NAME COMMAND...: runs the command, its output kept in $work/NAME.log.
step() {
  local name=$1; shift
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/$name.log" 2>&1 || { echo "$name failed:" >&2; tail -n 20 "$work/$name.log" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v name="$name" -v s="$start" -v e="$end" 'BEGIN { printf "%-26s %6.1f s\n", name, e - s }'
}
step "copy-db file -> server" "$bin/mazurel-admin" copy-db "$db" "$uri"
step "backup server -> file" "$bin/mazurel-admin" backup "$uri" "$work/backup.db"
step "restore file -> server" "$bin/mazurel-admin" restore "$work/backup.db" "$uri" --yes
step "copy-db server -> file" "$bin/mazurel-admin" copy-db "$uri" "$work/back.db"
