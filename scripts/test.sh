#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds with address and undefined-behaviour sanitizers and
# runs every test with ctest. Servers the tests need are started and stopped by the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cd "$root/build-asan"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
