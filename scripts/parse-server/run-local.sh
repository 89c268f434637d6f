#!/usr/bin/env bash
# Plays against a live backend: a local Parse server with the seeded classes, until Ctrl-C.
# Point the game's build settings at the Settings.plist it prints.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PARSE_PORT="${PARSE_PORT:-1337}"
exec "$here/start.sh" "${1:-${XDG_RUNTIME_DIR:-/tmp}/slots-parse-server}" --foreground
