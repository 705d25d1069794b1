#!/usr/bin/env bash
# Two workstations of one clinic on a throwaway PostgreSQL server, side by
# side on a 1366x768 Xvfb screen; writes two screenshots into OUTDIR:
#   found.png    诊室一 has saved a prescription, 诊室二 finds it in 历史药方查询
#   refused.png  诊室一 changed 黄芪's stock, 诊室二 saves over what it read and is refused
#
#   bench/workstations/two_workstations.sh OUTDIR [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "$1")
bin=$(realpath "${2:-build}")/bin
mkdir -p "$out"
source scripts/test-server.sh
uri="${MAZUREL_TEST_PG/\/\/\/postgres\?////clinic?}"
psql "$MAZUREL_TEST_PG" -qc "create database clinic template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'"
"$bin/mazurel-admin" init-db "$uri" >/dev/null
psql "$uri" -v ON_ERROR_STOP=1 -q <<'SQL'
insert into 类别表 (类别名称, 一级科目名) values ('中药', '补虚药');
insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values
  ('1', '黄芪', '', '克', 0.36, 500, 'HQ'), ('1', '白术', '', '克', 0.42, 300, 'BZ'),
  ('1', '防风', '', '克', 0.40, 200, 'FF'), ('1', '当归', '', '克', 0.50, 400, 'DG');
SQL
export SYNC_DIR=$(mktemp -d) BIN=$bin OUT=$out MAZUREL_DATABASE=$uri
work=$(mktemp -d)
cd "$work"
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
  set -e
  "$BIN/workstation_screens" 诊室一 "$MAZUREL_DATABASE" "$SYNC_DIR" & first=$!
  "$BIN/workstation_screens" 诊室二 "$MAZUREL_DATABASE" "$SYNC_DIR" & second=$!
  wait_for() { for _ in $(seq 300); do [ -e "$SYNC_DIR/$1" ] && return 0; sleep 0.1; done; echo "no $1" >&2; return 1; }
  wait_for found && sleep 1 && import -window root "$OUT/found.png" && touch "$SYNC_DIR/shot"
  wait_for refusing && sleep 2 && import -window root "$OUT/refused.png"
  kill $first $second
'
cd /
rm -rf "$SYNC_DIR" "$work"
echo "two_workstations: $out/found.png $out/refused.png"
