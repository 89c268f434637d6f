#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the optimised tree and starts the game on its main
# menu in a window. Without a display it plays a headless visit of the game instead: the main
# menu with its daily bonus and wheel, the first machine, 50 spins, the menu again, with a
# picture of each step.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DSLOTS_BUILD_TESTS=OFF \
    -DSLOTS_BUILD_BENCH=OFF
slots="$root/build/game/app/main/slots"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$slots" "$@"
fi
pictures="$(mktemp -d "${TMPDIR:-/tmp}/slots-session.XXXXXX")"
echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing a headless session; pictures go to $pictures"
exec "$slots" --headless --session --autoplay 50 --screenshots "$pictures" "$@"
