#!/usr/bin/env bash
# Sourced by test.sh: starts a throwaway PostgreSQL server for one test run
# and exports MAZUREL_TEST_PG, the URI of its maintenance database, through
# which the tests make (and drop) databases of their own. The server listens
# only on a unix socket in a temporary folder, keeps nothing on disk that
# matters (fsync off) and is stopped and removed when the shell exits, even
# after a failure.

pg_bin=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && pg_bin="$d"
done
if [ -z "$pg_bin" ]; then
  echo "test-server: no PostgreSQL server programs (initdb) found" >&2
  return 1
fi

pg_dir=$(mktemp -d /tmp/mazurel-pg.XXXXXX)
pg_run=()
if [ "$(id -u)" -eq 0 ]; then
  # initdb and the server refuse to run as root.
  chown postgres: "$pg_dir"
  pg_run=(runuser -u postgres --)
fi

stop_test_server() {
  "${pg_run[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pg_dir"
}
trap stop_test_server EXIT

"${pg_run[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U postgres -A trust --locale=C -E UTF8 >"$pg_dir/initdb.log" 2>&1 \
  || { cat "$pg_dir/initdb.log" >&2; return 1; }
pg_port=5432
"${pg_run[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -s start \
  -o "-c listen_addresses='' -c unix_socket_directories='$pg_dir' -p $pg_port -c fsync=off \
      -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
  || { cat "$pg_dir/server.log" >&2; return 1; }

export MAZUREL_TEST_PG="postgresql:///postgres?host=$pg_dir&port=$pg_port&user=postgres"
echo "test-server: PostgreSQL at $MAZUREL_TEST_PG"
