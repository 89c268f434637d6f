#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the optimised tree and runs the main job.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
"$root/build/tools/slotsim/slotsim" demo "$root/content/levels/level0" --spins 20 "$@"
