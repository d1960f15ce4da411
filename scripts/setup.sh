#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then the
# front-end's npm packages. Safe to run again: only missing packages are fetched.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git clang-format
  libsqlite3-dev nlohmann-json3-dev libicu-dev libfmt-dev libcurl4-openssl-dev
  libcpp-httplib-dev libbrotli-dev brotli uuid-dev libgtest-dev googletest
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nodejs npm chromium xvfb xauth imagemagick x11-utils
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# A machine that already has Node.js from elsewhere keeps it: Debian's npm
# would fight with it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -f "$root/apps/desktop/ui/package-lock.json" ]]; then
  (cd "$root/apps/desktop/ui" && npm ci --no-audit --no-fund)
fi
