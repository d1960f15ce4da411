#!/usr/bin/env bash
# Sets up, builds and starts the desktop program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARN_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
exec "$build/apps/desktop/shell/zarn_finance"
