#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster on loopback for the test suite and
# prints the TAVK_PG value that reaches it. Needs the Debian postgresql
# packages. Runs as root (CI) or as an ordinary user.
#   start-test-pg.sh            start it, or reuse the one already running
#   start-test-pg.sh --running  print the value only if it runs already
#                               (exit 1 otherwise; starts nothing)
#   start-test-pg.sh --stop     stop the cluster and delete its folder
# TAVK_PG_DIR (default /tmp/tavk-pg) and TAVK_PG_PORT (default 55432) choose
# another cluster.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
DIR=${TAVK_PG_DIR:-/tmp/tavk-pg}
PORT=${TAVK_PG_PORT:-55432}
PASS=${TAVK_PG_PASSWORD:-tavktest}
RUNAS=()
if [ "$(id -u)" = 0 ]; then
  RUNAS=(runuser -u postgres --)
fi
running() {
  [ -f "$DIR/postmaster.pid" ] && "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$DIR" status >/dev/null 2>&1
}
case "${1:-}" in
  --running)
    running || exit 1 ;;
  --stop)
    if running; then
      "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$DIR" -m immediate -w stop >/dev/null
    fi
    rm -rf "$DIR"
    exit 0 ;;
esac
if running; then
  echo "host=127.0.0.1 port=$PORT user=postgres password=$PASS"
  exit 0
fi
rm -rf "$DIR"
mkdir -p "$DIR"
[ "$(id -u)" = 0 ] && chown postgres:postgres "$DIR"
PWFILE=$(mktemp)
echo "$PASS" > "$PWFILE"
[ "$(id -u)" = 0 ] && chown postgres "$PWFILE"
"${RUNAS[@]}" "$PGBIN/initdb" -D "$DIR" -U postgres -E UTF8 --locale=C.UTF-8 --auth=scram-sha-256 --pwfile="$PWFILE" >/dev/null
rm -f "$PWFILE"
cat >> "$DIR/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $PORT
unix_socket_directories = '$DIR'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
# Tests make thousands of databases; autovacuum would keep visiting every
# one of them. Tests and the bench ANALYZE what their plans depend on.
autovacuum = off
CONF
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$DIR" -l "$DIR/server.log" -w start >/dev/null
echo "host=127.0.0.1 port=$PORT user=postgres password=$PASS"
