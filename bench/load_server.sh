#!/usr/bin/env bash
# Copies every row of a clinic file into an empty database on a PostgreSQL
# server, for the benchmarks and for comparing the two engines' answers:
#
#   bench/load_server.sh FILE URI
#
# URI names an existing, empty database made with the C collation, e.g.
#   createdb -T template0 -E UTF8 --lc-collate=C --lc-ctype=C ten
#   bench/load_server.sh /tmp/ten.db 'postgresql:///ten?host=/tmp/pg&port=5432'
# The server's schema (data/clinic/schema_postgresql.sql) is created first;
# each table then goes over as CSV (sqlite3 writes null as nothing and an
# empty text as "", which is how COPY reads them), the ID counters are set
# past the highest ID, and the server's statistics are gathered.
set -euo pipefail
cd "$(dirname "$0")/.."
file=$1
target=$2
psql "$target" -v ON_ERROR_STOP=1 -q -f data/clinic/schema_postgresql.sql
for table in $(sqlite3 "$file" "select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"); do
  columns=$(sqlite3 "$file" "select group_concat('\"' || name || '\"', ',') from pragma_table_info('$table')")
  # A file older than the server's schema may lack a table: nothing to copy.
  lowered=$(sqlite3 "$file" "select group_concat(lower(name), ',') from pragma_table_info('$table')")
  sqlite3 -csv "$file" "select $columns from \"$table\"" \
    | psql "$target" -v ON_ERROR_STOP=1 -qc "\\copy \"$table\" (${lowered}) from stdin csv"
  echo "load_server: $table $(sqlite3 "$file" "select count(*) from \"$table\"") rows"
done
psql "$target" -v ON_ERROR_STOP=1 -q <<'SQL'
do $$
declare r record;
begin
  for r in select table_name, column_name from information_schema.columns
           where table_schema = current_schema() and is_identity = 'YES' loop
    execute format('select setval(pg_get_serial_sequence(%L, %L), coalesce((select max(%I) from %I), 0) + 1, false)',
                   r.table_name, r.column_name, r.column_name, r.table_name);
  end loop;
end $$;
analyze;
SQL
