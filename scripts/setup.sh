#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then the
# front-end's npm packages. Safe to run again: only missing packages are fetched.
#
#   scripts/setup.sh                  everything (the window, its tests, the sanitizer build)
#   scripts/setup.sh --without-window what a build with -DZARN_WITH_WINDOW=OFF needs: the
#                                     compiler, the back end's libraries, Node.js and the
#                                     page's packages (the test host serves the page)
set -euo pipefail

packages=(
  g++ cmake ninja-build lld pkgconf git clang-format-19
  libsqlite3-dev nlohmann-json3-dev libicu-dev libfmt-dev libcurl4-openssl-dev
  libcpp-httplib-dev libbrotli-dev brotli libgtest-dev googletest libbenchmark-dev
  nodejs npm
)
if [[ ${1:-} != --without-window ]]; then
  packages+=(
    libgtk-3-dev libwebkit2gtk-4.1-dev libxdamage-dev libx11-dev
    clang-19 libclang-rt-19-dev
    chromium xvfb xauth imagemagick x11-utils xdotool dbus-daemon
    dpkg-dev file desktop-file-utils appstream
  )
fi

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

# The versions the build relies on, checked here so that an old tool is named
# at once instead of failing deep in a build. Node.js: what Vite, the
# front-end's build tool, asks for (its engines field: ^20.19.0 || >=22.12.0);
# npm's engine-strict mode then holds every package to its own field. npm 7
# is the first to read the lockfile's format.
version_at_least() { [[ $(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n 1) == "$2" ]]; }
problems=()
check_version() {
  local name=$1 have=$2 need=$3
  if [[ -z $have ]]; then
    problems+=("$name is missing (version $need or newer is needed)")
  elif ! version_at_least "$have" "$need"; then
    problems+=("$name $have is too old (version $need or newer is needed)")
  fi
}
check_version CMake "$(cmake --version 2>/dev/null | sed -n '1s/^cmake version //p')" 3.25
check_version g++ "$(g++ -dumpfullversion 2>/dev/null)" 12
check_version Node.js "$(node --version 2>/dev/null | sed 's/^v//')" 20.19
check_version npm "$(npm --version 2>/dev/null)" 7
if ((${#problems[@]})); then
  printf 'setup: %s\n' "${problems[@]}" >&2
  exit 1
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -f "$root/apps/desktop/ui/package-lock.json" ]]; then
  (cd "$root/apps/desktop/ui" && npm ci --engine-strict --no-audit --no-fund)
fi
