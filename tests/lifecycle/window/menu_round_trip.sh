#!/usr/bin/env bash
# A player's two visits in a real window: `slots` starts on its main menu on the X display of
# the caller (xvfb-run); a click on the first level opens it, a click on the spin button spins,
# Escape goes back to the menu, and the program is ended the way a desktop session ends it.
# Then it starts again and is ended once the menu is up.
# usage: menu_round_trip.sh SLOTS_PROGRAM WRITABLE_FOLDER OUTPUT_PREFIX
# Writes PREFIX1.out/.err and PREFIX2.out/.err (the program's output of each visit) and
# PREFIX.log (what the script saw, one line per step, "exit N" after each visit).
set -u
program=$1
writable=$2
prefix=$3
log="$prefix.log"
: >"$log"
# Seeded, so that the one spin is a plain one: a spin starting free spins would print its line
# only when its whole round has been played.
seed=7

wait_for() {  # wait_for FILE PATTERN COUNT TENTHS_OF_A_SECOND
    for _ in $(seq 1 "$4"); do
        [ "$(grep -c "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The last "X at x,y" of a file, as "x y".
point() {
    sed -n "s/.*$2 at \([0-9]*\),\([0-9]*\).*/\1 \2/p" "$1" | tail -1
}

quit() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    echo "exit $?" >>"$log"
}

start() {  # start VISIT
    # Under the address sanitizer the D-Bus library SDL loads leaves an allocation behind when
    # the program is ended by a signal; that is not the game's, so leaks are not checked here
    # (the in-process start and quit test checks the game's own). Memory errors still fail.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        SLOTS_WRITABLE_PATH="$writable" SLOTS_AUDIO=silent "$program" --seed "$seed" \
        >"$prefix$1.out" 2>"$prefix$1.err" &
    pid=$!
    if ! wait_for "$prefix$1.err" "main menu ready" 1 300; then
        echo "visit $1: no menu came up" >>"$log"
        quit
        return 1
    fi
    echo "visit $1: menu" >>"$log"
    window=$(xdotool search --sync --onlyvisible --name SlotGame | head -1)
    # The first frames must be on screen before a click counts.
    sleep 1
    close_popups "$prefix$1.err"
}

# The launch's popups (daily bonus, placement, update) cover the menu: Escape closes each, as a
# player's back key does. Escape with nothing open would end the game, so only while one shows.
close_popups() {  # close_popups ERR_FILE
    for _ in 1 2 3 4 5; do
        [ "$(grep -E 'popup on screen' "$1" | tail -1)" = "slots: popup on screen" ] || return 0
        closed=$(grep -c "no popup on screen" "$1")
        xdotool key --window "$window" Escape
        wait_for "$1" "no popup on screen" $((closed + 1)) 100 || return 1
        sleep 1
    done
}

click() {  # click "x y"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$window" $1 click 1
}

if start 1; then
    click "$(point "${prefix}1.err" "first level")"
    if wait_for "${prefix}1.err" "spin button at" 1 300; then
        echo "visit 1: level" >>"$log"
        sleep 1
        click "$(point "${prefix}1.err" "spin button")"
        if wait_for "${prefix}1.out" "^spin 1 " 1 300; then
            echo "visit 1: spun" >>"$log"
            # Hidden while the reels turn, as a minimised window is, then shown again.
            xdotool windowunmap --sync "$window"
            if wait_for "${prefix}1.err" "in the background" 1 100; then
                echo "visit 1: in the background" >>"$log"
                cp "$writable/UserDefault.json" "$prefix.background.json" 2>/dev/null
            fi
            sleep 1
            xdotool windowmap --sync "$window"
            if wait_for "${prefix}1.err" "back in the foreground" 1 100; then
                echo "visit 1: back in the foreground" >>"$log"
            fi
            # The level takes the back key only once the reels have stopped and the win has
            # been shown (slow on a loaded machine): pressed again until it is taken.
            sleep 6
            for _ in $(seq 1 12); do
                xdotool windowfocus --sync "$window" 2>/dev/null
                xdotool key --clearmodifiers Escape
                wait_for "${prefix}1.err" "leaving the level for the main menu" 1 50 && break
            done
            if wait_for "${prefix}1.err" "main menu ready" 2 300; then
                echo "visit 1: back on the menu" >>"$log"
            fi
        fi
    fi
    quit
fi
if start 2; then
    quit
fi
