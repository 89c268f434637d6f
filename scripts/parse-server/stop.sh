#!/usr/bin/env bash
# Stops what start.sh STATE_DIR started, whatever state it got to; safe to run twice.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
state="${1:?usage: stop.sh STATE_DIR}"

stop_pid() {
    local pid="$1"
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
}

if [ -f "$state/parse-server.pid" ]; then
    stop_pid "$(cat "$state/parse-server.pid")"
    rm -f "$state/parse-server.pid"
fi

if [ -f "$state/pg-root.path" ]; then
    pg_root="$(cat "$state/pg-root.path")"
    case "$pg_root" in
    /tmp/slots-parse-pg.*)
        if [ -f "$pg_root/data/postmaster.pid" ]; then
            pg_pid="$(head -n 1 "$pg_root/data/postmaster.pid")"
            # Immediate shutdown: the cluster is thrown away anyway.
            kill -QUIT "$pg_pid" 2>/dev/null
            for _ in $(seq 1 100); do
                kill -0 "$pg_pid" 2>/dev/null || break
                sleep 0.2
            done
            kill -KILL "$pg_pid" 2>/dev/null
        fi
        cp "$pg_root/postgres.log" "$state/postgres.log" 2>/dev/null
        rm -rf "$pg_root"
        ;;
    *) echo "parse-server/stop.sh: unexpected cluster folder '$pg_root' left alone" >&2 ;;
    esac
    rm -f "$state/pg-root.path"
fi

if [ -f "$state/watchdog.pid" ]; then
    watchdog="$(cat "$state/watchdog.pid")"
    rm -f "$state/watchdog.pid"
    # Not when the watchdog itself is the one stopping.
    if [ "$watchdog" != "$PPID" ]; then
        kill -TERM -- "-$watchdog" 2>/dev/null || kill -TERM "$watchdog" 2>/dev/null
    fi
fi
rm -f "$state/parse-server.env"
exit 0
