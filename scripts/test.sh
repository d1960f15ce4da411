#!/usr/bin/env bash
# Sets up, builds and runs every test suite, then the sanitizer build's C++
# suites and the fuzz smoke run; fails when any test fails. The crash-safety
# test's large form (label `large`) is left out: see README.md.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE large
"$root/scripts/sanitize.sh"
"$root/fuzz/run.sh" -runs=10000
