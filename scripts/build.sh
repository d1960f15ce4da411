#!/usr/bin/env bash
# Sets up the machine and builds everything into $ZARN_BUILD_DIR (default build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DZARN_WERROR=ON
cmake --build "$build" -j "$(nproc)"
