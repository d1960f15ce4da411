#!/usr/bin/env bash
# Sets up, builds and runs every test suite, then the sanitizer build's C++
# suites and the fuzz smoke run; fails when any test fails. The crash-safety
# test's large form (label `large`) is left out: see README.md. Each phase
# prints how long it took, so a slow run says where its time went.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_BUILD_DIR:-$root/build}"

phases=()
phase() { # NAME COMMAND...
  local name=$1 start=$SECONDS
  shift
  "$@"
  phases+=("$(printf '%-22s %3d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
  printf 'test.sh: %s\n' "${phases[@]: -1}"
}

phase "set-up and g++ build" "$root/scripts/build.sh"
phase "g++ build's tests" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE large
phase "sanitizer build" "$root/scripts/sanitize_build.sh"
phase "sanitizer tests" "$root/scripts/sanitize.sh"
phase "fuzz smoke" "$root/fuzz/run.sh" -runs=10000
printf 'test.sh: %s\n' "phases:" "${phases[@]}"
