#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of
# it, and names the lines. One pinned version: clang-format 14 and 19 lay out
# the same code differently, and both Debian releases carry 19.
#   scripts/check_format.sh          check
#   scripts/check_format.sh --fix    rewrite the files in place
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool=clang-format-19
if ! command -v "$tool" >/dev/null; then
  echo "check_format: $tool is missing: run scripts/setup.sh" >&2
  exit 1
fi
cd "$root"
mapfile -t files < <(find core apps testkit tests bench fuzz \
  \( -name node_modules -o -name 'build*' \) -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print |
  sort)
if [[ ${1:-} == --fix ]]; then
  "$tool" -i "${files[@]}"
else
  "$tool" --dry-run --Werror "${files[@]}"
fi
