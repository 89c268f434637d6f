#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster and a Parse server on it, both on 127.0.0.1 only, and
# creates and fills the classes the game reads (seed/*.json).
#
#   start.sh STATE_DIR             start in the background and return once both answer; the
#                                  addresses and keys are in STATE_DIR/parse-server.env; stop
#                                  with stop.sh STATE_DIR (a watchdog stops them anyway after
#                                  PARSE_HARNESS_MAX_SECONDS, default 3600)
#   start.sh STATE_DIR --foreground
#                                  the same, then wait until interrupted and stop both
#
# Environment: PARSE_PORT / PARSE_PG_PORT (default: free ports), PARSE_APP_ID (default
# "slots-local"), PARSE_REST_API_KEY and PARSE_MASTER_KEY (default: random for this run).
# Any failure stops whatever was started and names the step; every wait is bounded.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state="${1:?usage: start.sh STATE_DIR [--foreground]}"
mode="${2:-}"
mkdir -p "$state"
state="$(cd "$state" && pwd)"

fail() {
    echo "parse-server/start.sh: $*" >&2
    exit 1
}

started_ok=0
cleanup_on_failure() {
    if [ "$started_ok" -ne 1 ]; then
        for log in "$state/postgres.log" "$state/parse-server.log"; do
            if [ -s "$log" ]; then
                echo "---- last lines of $log" >&2
                tail -n 30 "$log" >&2 || true
            fi
        done
        "$here/stop.sh" "$state" >&2 || true
    fi
}
trap cleanup_on_failure EXIT

command -v node >/dev/null || fail "node is not installed (Debian package nodejs)"
if [ ! -d "$here/node_modules/parse-server" ]; then
    command -v npm >/dev/null || fail "npm is not installed and $here/node_modules is missing"
    echo "parse-server/start.sh: installing the pinned Parse server (npm ci)"
    (cd "$here" && timeout 600 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) ||
        fail "npm ci in $here failed"
fi

pg_bin=""
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
        pg_bin="$candidate"
        break
    fi
done
if [ -z "$pg_bin" ] && command -v initdb >/dev/null; then
    pg_bin="$(dirname "$(command -v initdb)")"
fi
[ -n "$pg_bin" ] || fail "PostgreSQL is not installed (Debian package postgresql)"

free_port() {
    node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});'
}
random_key() {
    node -e 'console.log(require("crypto").randomBytes(20).toString("hex"))'
}

# PostgreSQL refuses to run as root: as root the cluster belongs to the postgres user.
as_db_user=()
if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || fail "running as root but there is no postgres user"
    as_db_user=(runuser -u postgres --)
fi

pg_root="$(mktemp -d /tmp/slots-parse-pg.XXXXXX)"
echo "$pg_root" >"$state/pg-root.path"
mkdir -p "$pg_root/data" "$pg_root/socket"
if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres:postgres "$pg_root"
fi
chmod 700 "$pg_root"
pg_port="${PARSE_PG_PORT:-$(free_port)}"
parse_port="${PARSE_PORT:-$(free_port)}"
: >"$state/postgres.log"
chmod 666 "$state/postgres.log"

"${as_db_user[@]}" "$pg_bin/initdb" -D "$pg_root/data" -U postgres -A trust -E UTF8 --locale=C \
    --no-sync >"$state/initdb.log" 2>&1 || { cat "$state/initdb.log" >&2; fail "initdb failed"; }
"${as_db_user[@]}" "$pg_bin/pg_ctl" -D "$pg_root/data" -l "$pg_root/postgres.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories=$pg_root/socket -c fsync=off -c full_page_writes=off" \
    start >/dev/null || { cp "$pg_root/postgres.log" "$state/postgres.log" 2>/dev/null || true; fail "PostgreSQL did not start on port $pg_port"; }
"${as_db_user[@]}" "$pg_bin/createdb" -h "$pg_root/socket" -p "$pg_port" -U postgres parse ||
    fail "createdb failed"

export PARSE_PORT="$parse_port"
export PARSE_APP_ID="${PARSE_APP_ID:-slots-local}"
export PARSE_REST_API_KEY="${PARSE_REST_API_KEY:-$(random_key)}"
export PARSE_MASTER_KEY="${PARSE_MASTER_KEY:-$(random_key)}"
export PARSE_DATABASE_URI="postgres://postgres@127.0.0.1:$pg_port/parse"
server_url="http://127.0.0.1:$parse_port/1"

# Level 3 as a download: its packaged definition as the common archive, and a button picture.
levels_dir="$state/levels"
rm -rf "$levels_dir"
mkdir -p "$levels_dir"
level3="$here/../../content/levels/level3"
if [ -d "$level3" ] && command -v zip >/dev/null; then
    (cd "$level3" && zip -q -r "$levels_dir/Level3_common.zip" .) || fail "zip of $level3 failed"
    printf '\x89PNG\r\n\x1a\n' >"$levels_dir/Level3_button.png"
fi
export PARSE_LEVELS_DIR="$levels_dir"
mkdir -p "$state/logs"
export PARSE_LOGS_DIR="$state/logs"

setsid node "$here/server.js" >"$state/parse-server.log" 2>&1 </dev/null &
parse_pid=$!
echo "$parse_pid" >"$state/parse-server.pid"

ready=0
for _ in $(seq 1 120); do
    kill -0 "$parse_pid" 2>/dev/null || fail "the Parse server exited during start"
    if node -e "fetch('$server_url/health',{signal:AbortSignal.timeout(2000)}).then(r=>r.json()).then(j=>process.exit(j.status==='ok'?0:1)).catch(()=>process.exit(1))"; then
        ready=1
        break
    fi
    sleep 0.5
done
[ "$ready" -eq 1 ] || fail "the Parse server did not answer $server_url/health within 60 s"

timeout 120 node "$here/seed.js" "$server_url" || fail "seeding the classes failed"

umask 077
cat >"$state/parse-server.env" <<ENV
PARSE_SERVER_URL=$server_url/
PARSE_APP_ID=$PARSE_APP_ID
PARSE_REST_API_KEY=$PARSE_REST_API_KEY
PARSE_MASTER_KEY=$PARSE_MASTER_KEY
ENV
# The same as the desktop host's build settings, for playing against this server.
cat >"$state/Settings.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>PARSE_SERVER_URL</key><string>$server_url/</string>
    <key>PARSE_APP_ID_DEVELOP</key><string>$PARSE_APP_ID</string>
    <key>PARSE_REST_API_KEY_DEVELOP</key><string>$PARSE_REST_API_KEY</string>
</dict>
</plist>
PLIST

if [ "$mode" = "--foreground" ]; then
    started_ok=1
    trap '"$here/stop.sh" "$state"' EXIT
    trap 'exit 0' INT TERM
    echo "Parse server at $server_url/ on PostgreSQL port $pg_port."
    echo "Build settings for the game: $state/Settings.plist. Press Ctrl-C to stop."
    while kill -0 "$parse_pid" 2>/dev/null; do
        sleep 1
    done
    echo "the Parse server exited; see $state/parse-server.log" >&2
    exit 1
fi

# A watchdog, so that a test run killed before its cleanup leaves nothing behind for long.
max_seconds="${PARSE_HARNESS_MAX_SECONDS:-3600}"
setsid bash -c "sleep $max_seconds; '$here/stop.sh' '$state'" >/dev/null 2>&1 </dev/null &
echo $! >"$state/watchdog.pid"
started_ok=1
echo "parse-server/start.sh: Parse server at $server_url/ (PostgreSQL on port $pg_port)"
