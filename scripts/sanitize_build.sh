#!/usr/bin/env bash
# Configures and builds the second build of the C++ code: clang 19 with
# AddressSanitizer and UndefinedBehaviorSanitizer, no window and no front-end,
# the fuzz targets included. Arguments are the targets to build (default: all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 -DZARN_SANITIZE=ON \
  -DZARN_WITH_WINDOW=OFF -DZARN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"}
