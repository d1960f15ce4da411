#!/usr/bin/env bash
# Sets up, builds and runs every test suite (then the fuzz smoke run and the
# sanitizer build); fails when any test fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
"$root/fuzz/run.sh" -runs=10000
"$root/scripts/sanitize.sh"
