#!/usr/bin/env bash
# Plays one spin in a real window: starts `slots` on the X display of the caller (xvfb-run),
# clicks its spin button with xdotool, waits for the spin's line, then presses Escape to leave.
# usage: click_spin.sh SLOTS_PROGRAM WRITABLE_FOLDER OUTPUT_FILE
set -u
program=$1
writable=$2
out=$3
# The X and D-Bus client libraries keep allocations for the life of the process; in a sanitized
# build they would fail the run at exit. Our own code's leaks are checked by the headless runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SLOTS_WRITABLE_PATH="$writable" SLOTS_AUDIO=silent "$program" --level level0 >"$out" 2>"$out.err" &
pid=$!

wait_for() {  # wait_for FILE PATTERN TENTHS_OF_A_SECOND
    for _ in $(seq 1 "$3"); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

if ! wait_for "$out.err" "spin button at" 300; then
    echo "no window came up" >>"$out"
    kill "$pid" 2>/dev/null
    exit 1
fi
position=$(sed -n 's/.*spin button at \([0-9]*\),\([0-9]*\).*/\1 \2/p' "$out.err" | head -1)
window=$(xdotool search --sync --onlyvisible --name SlotGame | head -1)
# The first frames must be on screen before the click counts.
sleep 1
# shellcheck disable=SC2086
xdotool mousemove --window "$window" $position click 1
if ! wait_for "$out" "^spin 1 " 300; then
    echo "the click made no spin" >>"$out"
fi
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers Escape
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# A window that ignored the key is closed the way a desktop session ends it.
kill -TERM "$pid" 2>/dev/null
wait "$pid"
echo "exit $?" >>"$out"
