#!/usr/bin/env bash
# The web page in headless Chromium (Debian's chromium, driven by
# playwright-core) through the nginx site of docs/web.md, with this run's
# certificate, ports and files put in: tiravo-web serves the demo cinema from
# a SQLite file of its own. Screenshots of every page go to $TIRAVO_SHOTS
# (a temporary folder without it).
#   tests/browser/run.sh [BIN-FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/release/bin}
for tool in node nginx chromium openssl curl zbarimg; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -d "$here/node_modules/playwright-core" ] || (cd "$here" && npm ci --no-audit --no-fund >/dev/null)

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
shots=${TIRAVO_SHOTS:-$work/shots}
mkdir -p "$shots" "$work/tmp"

# Four ports that are free now (other programs of the machine use others).
read -r web_port tls_port http_port spare_port < <(python3 -c '
import socket
held = [socket.socket() for _ in range(4)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in held])')
"$bin/tiravo-web" --demo --database "$work/demo.db" --port "$web_port" >"$work/web.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    curl -fs "http://127.0.0.1:$web_port/api/programme" >/dev/null 2>&1 && break
    sleep 0.1
done
curl -fs "http://127.0.0.1:$web_port/api/programme" >/dev/null || { cat "$work/web.log" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
# The site of docs/web.md, as it stands, with this run's places.
awk '/^```nginx$/ {on = 1; next} /^```$/ {on = 0} on' "$root/docs/web.md" |
    sed -e "s|listen 80;|listen 127.0.0.1:$http_port;|" \
        -e "s|listen 443 ssl http2;|listen 127.0.0.1:$tls_port ssl http2;|" \
        -e "s|/etc/ssl/certs/tickets.example.org.pem|$work/cert.pem|" \
        -e "s|/etc/ssl/private/tickets.example.org.key|$work/key.pem|" \
        -e "s|root /usr/share/tiravo/web;|root $root/src/web/static;|" \
        -e "s|127.0.0.1:8081|127.0.0.1:$web_port|" \
        -e "s|127.0.0.1:8082|127.0.0.1:$spare_port|" >"$work/site.conf"
grep -q "$web_port" "$work/site.conf" || { echo "docs/web.md has no nginx site" >&2; exit 1; }
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    access_log $work/access.log;
    client_body_temp_path $work/tmp/body;
    proxy_temp_path $work/tmp/proxy;
    fastcgi_temp_path $work/tmp/fastcgi;
    uwsgi_temp_path $work/tmp/uwsgi;
    scgi_temp_path $work/tmp/scgi;
    include $work/site.conf;
}
CONF
nginx -t -p "$work" -c "$work/nginx.conf" 2>"$work/nginx-t.log" || { cat "$work/nginx-t.log" >&2; exit 1; }
nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
pids+=($!)
for _ in $(seq 100); do
    curl -kfs "https://127.0.0.1:$tls_port/" >/dev/null 2>&1 && break
    sleep 0.1
done
kill -0 "${pids[-1]}" 2>/dev/null || { cat "$work/error.log" >&2; exit 1; }

status=0
node "$here/browser.mjs" "https://127.0.0.1:$tls_port/" "$shots" || status=$?
# Clients that give up on a wrong code before its late answer: tiravo-web
# answers nobody and goes on serving.
for _ in 1 2 3; do
    curl -ks --max-time 0.2 -H 'Content-Type: application/json' \
        -d "{\"code\":\"AAAAAAAA\",\"secret\":\"$(printf '0%.0s' $(seq 64))\"}" \
        "https://127.0.0.1:$tls_port/api/cancel" >/dev/null || true
done
sleep 1.5
if curl -fs "http://127.0.0.1:$web_port/api/programme" >/dev/null; then
    echo "ok - tiravo-web lives on after clients that went away"
else
    echo "FAIL - tiravo-web died after clients that went away"
    status=1
fi
[ $status -eq 0 ] || { echo "--- tiravo-web"; cat "$work/web.log"; echo "--- nginx"; cat "$work/error.log"; } >&2
exit $status
