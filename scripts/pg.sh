# A throwaway PostgreSQL 15 server on loopback for the tests.
# tiravo_pg_start FOLDER: fresh cluster in FOLDER (or a temporary folder when
# the server's user cannot reach it), trust authentication on 127.0.0.1 only,
# superuser "tiravo", a free port in TIRAVO_PG_PORT.

TIRAVO_PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

tiravo_pg_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

tiravo_pg_free_port() {
    local p
    for p in $(seq 55432 55632); do
        (echo >"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return 0; }
    done
    return 1
}

tiravo_pg_start() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
        if ! runuser -u postgres -- test -w "$dir"; then
            rm -rf "$dir"
            dir=$(mktemp -d /tmp/tiravo-pg.XXXXXX)
            chown postgres: "$dir"
        fi
    fi
    TIRAVO_PG_DIR=$dir
    tiravo_pg_as_owner "$TIRAVO_PG_BIN/initdb" -D "$dir/data" -U tiravo -A trust -E UTF8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log"; return 1; }
    # Another test run may take the same free port at the same moment: try the next.
    local attempt
    for attempt in 1 2 3 4 5; do
        TIRAVO_PG_PORT=$(tiravo_pg_free_port)
        tiravo_pg_run && break
        [ "$attempt" -eq 5 ] && { cat "$dir/server.log"; return 1; }
        sleep $((RANDOM % 3 + 1))
    done
    tiravo_pg_as_owner "$TIRAVO_PG_BIN/createdb" -h 127.0.0.1 -p "$TIRAVO_PG_PORT" -U tiravo tiravo
    echo "PostgreSQL test server on 127.0.0.1:$TIRAVO_PG_PORT ($dir)"
}

# Starts the cluster of TIRAVO_PG_DIR on TIRAVO_PG_PORT (again, after a stop).
tiravo_pg_run() {
    tiravo_pg_as_owner "$TIRAVO_PG_BIN/pg_ctl" -D "$TIRAVO_PG_DIR/data" -l "$TIRAVO_PG_DIR/server.log" -w \
        -o "-p $TIRAVO_PG_PORT -k $TIRAVO_PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
        start >/dev/null
}

tiravo_pg_stop() {
    [ -n "${TIRAVO_PG_DIR:-}" ] || return 0
    tiravo_pg_as_owner "$TIRAVO_PG_BIN/pg_ctl" -D "$TIRAVO_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
}
