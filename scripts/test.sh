#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds with address and undefined-behaviour sanitizers and
# runs every test with ctest. Servers the tests need are started and stopped by the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

# Every test runs twice: in the optimised build (faults that show only in optimised code, and
# the golden spin hashes as shipped) and under the address and undefined-behaviour sanitizers.
"$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DSLOTS_BUILD_BENCH=OFF
(cd "$root/build-release" && ctest --output-on-failure --parallel "$jobs" --timeout 900)

# Line tables only (-g1): the sanitizers' reports keep file and line, and the build takes a
# fraction of the disk full debug information needs (a CI machine's disk may be small).
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cd "$root/build-asan"
ctest --output-on-failure --parallel "$jobs" --timeout 900
