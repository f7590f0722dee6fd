#!/usr/bin/env bash
# Follows step 3 of docs/postgresql.md ("Who may connect") on a PostgreSQL
# server of its own: TLS is found off as on Debian 12, is switched on with
# the page's statements, and the page's pg_hba.conf lines take the place of
# the server's host lines. Then a counter with sslmode=disable is refused,
# also when a line added later below would let it in, and one with
# sslmode=require connects encrypted. The certificate is made with openssl in
# the server's folder, where the page has Debian make its own.
# Usage: check_pgtls.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
. "$source_dir/scripts/pg.sh"
work=$(mktemp -d /tmp/tiravo-pgtls.XXXXXX)
trap 'tiravo_pg_stop; rm -rf "$work" "${TIRAVO_PG_DIR:-}"' EXIT
tiravo_pg_start "$work/pg" >/dev/null
pg=$TIRAVO_PG_DIR
export PGCONNECT_TIMEOUT=10

fail() { echo "FAIL: $*" >&2; exit 1; }
# The superuser, through the server's socket, as the page's local lines allow.
superuser() { "$TIRAVO_PG_BIN/psql" -X -A -t -q -h "$pg" -p "$TIRAVO_PG_PORT" -U tiravo -d tiravo -v ON_ERROR_STOP=1 "$@"; }
# A connection over the network; its output and errors on stdout.
network() {
    local user=$1 sslmode=$2
    shift 2
    PGPASSWORD=$user-secret "$TIRAVO_PG_BIN/psql" -X -A -t -q \
        "host=127.0.0.1 port=$TIRAVO_PG_PORT dbname=tiravo user=$user sslmode=$sslmode" "$@" 2>&1
}
# Reloads the configuration and waits until the server has read it: a new
# session then shows a later load time.
reload() {
    local before
    before=$(superuser -c 'select pg_conf_load_time()')
    tiravo_pg_as_owner "$TIRAVO_PG_BIN/pg_ctl" -D "$pg/data" reload >/dev/null
    for _ in $(seq 500); do
        [ "$(superuser -c 'select pg_conf_load_time()')" != "$before" ] && return 0
    done
    fail "the server did not read its configuration again"
}

step=$(sed -n '/^## 3\. /,/^## 4\. /p' "$source_dir/docs/postgresql.md")
[ -n "$step" ] || fail "docs/postgresql.md has no step 3"
# The statements the page runs as the superuser, in its order.
mapfile -t statements < <(sed -n "s/^ *sudo -u postgres psql -c '\(.*\)'\$/\1/p" <<<"$step")
[ "${#statements[@]}" -eq 3 ] || fail "step 3 should check, switch on and check again: ${statements[*]}"
# Its pg_hba.conf lines, for a counters' network that is this computer.
hba=$(grep -E '^ +(hostssl|hostnossl|host|local) ' <<<"$step" | sed -e 's/^ *//' \
    -e 's|192\.168\.10\.0/24|127.0.0.1/32|')
grep -q '^hostssl  *tiravo  *+tiravo_counter ' <<<"$hba" || fail "no hostssl line for the counters: $hba"

# The counters' group and a counter PC in it; a role outside the group.
superuser <<'SQL'
CREATE ROLE tiravo_counter NOLOGIN;
CREATE ROLE tiravo_counter_pc1 LOGIN IN ROLE tiravo_counter PASSWORD 'tiravo_counter_pc1-secret';
CREATE ROLE tiravo_stranger LOGIN PASSWORD 'tiravo_stranger-secret';
SQL

# Before: TLS off, and a connection without it gets in, as on Debian.
[ "$(superuser -c "${statements[0]}")" = off ] || fail "the new server already has TLS on"
out=$(network tiravo_counter_pc1 disable -c 'select 1') || fail "the server's own lines refused: $out"

# The certificate, then the page's statements and the reload.
openssl req -new -x509 -days 2 -nodes -newkey rsa:2048 -subj /CN=localhost \
    -keyout "$pg/server.key" -out "$pg/server.crt" 2>/dev/null
chmod 600 "$pg/server.key"
[ "$(id -u)" -ne 0 ] || chown postgres: "$pg/server.key" "$pg/server.crt"
superuser -c "ALTER SYSTEM SET ssl_cert_file = '$pg/server.crt';" \
    -c "ALTER SYSTEM SET ssl_key_file = '$pg/server.key';"
superuser -c "${statements[1]}"
reload
[ "$(superuser -c "${statements[2]}")" = on ] || fail "TLS is still off: $(tail -n 5 "$pg/server.log")"

# The page's lines in the place of the host lines; the socket stays open to
# the superuser, as Debian's local lines keep it open.
{ echo 'local all all trust'; echo "$hba"; } >"$pg/data/pg_hba.conf"
reload

if out=$(network tiravo_counter_pc1 disable -c 'select 1'); then
    fail "a counter without TLS was let in"
fi
grep -q 'no encryption' <<<"$out" || fail "refused, but not for the missing TLS: $out"
out=$(network tiravo_counter_pc1 require -c 'select ssl from pg_stat_ssl where pid = pg_backend_pid()') ||
    fail "a counter with TLS was refused: $out"
[ "$out" = t ] || fail "the counter's connection is not encrypted: $out"
if out=$(network tiravo_stranger require -c 'select 1'); then
    fail "a role outside tiravo_counter was let in"
fi

# A line added later, below the page's, lets no connection without TLS in.
echo 'host all all 127.0.0.1/32 trust' >>"$pg/data/pg_hba.conf"
reload
if out=$(network tiravo_counter_pc1 disable -c 'select 1'); then
    fail "a line added below let a counter without TLS in"
fi
echo "TLS as docs/postgresql.md sets it up: a counter without it is refused"
