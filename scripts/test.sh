#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds with address and undefined-behaviour sanitizers and
# runs every test with ctest. Servers the tests need are started and stopped by the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

# The golden spin hashes (level0's spinner and every packaged machine's game spins) must hold
# in the optimised build too, not only under the sanitizers.
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DSLOTS_BUILD_BENCH=OFF
cmake --build "$root/build-release" --parallel "$jobs" --target slot_tests
ctest --test-dir "$root/build-release" --output-on-failure -R 'SpinnerGolden|PackagedLevelGolden'

"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
cd "$root/build-asan"
ctest --output-on-failure --parallel "$jobs" --timeout 900
