#!/usr/bin/env bash
# Builds the C++ code with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize_build.sh) and runs every C++ suite; any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/sanitize_build.sh"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
