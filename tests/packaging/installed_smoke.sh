#!/usr/bin/env bash
# Installs the program the way a user gets it and starts it from there under
# Xvfb on a fresh profile: the tree holds exactly the program's own files, the
# installed zarn_finance carries no test probe, the window comes up with the
# desktop entry's window class and shows the page, and the demo database is
# copied from the installed share folder.
#
#   installed_smoke.sh prefix BUILD_DIR   cmake --install with DESTDIR and a prefix
#   installed_smoke.sh deb BUILD_DIR      cpack -G DEB, read and unpacked with dpkg-deb
set -uo pipefail

mode=$1
build=$2
app_id=dev.pellwick.zarnfinance
source "$(dirname "$0")/../../testkit/window_session.sh"

expected_files() {
  local prefix=$1 size
  echo "$prefix/bin/zarn-migrate"
  echo "$prefix/bin/zarn_finance"
  echo "$prefix/share/applications/$app_id.desktop"
  for size in 16 24 32 48 64 96 128 256 512; do
    echo "$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  done
  echo "$prefix/share/metainfo/$app_id.metainfo.xml"
  echo "$prefix/share/zarn-finance/resources/demo.db"
}

case $mode in
  prefix)
    root="$work/stage"
    prefix=/opt/zarn
    DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
      fail "cmake --install failed"
    ;;
  deb)
    root="$work/unpacked"
    prefix=/usr
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
      fail "cpack failed"
    deb=$(echo "$work"/pkg/*.deb)
    [[ -f $deb ]] || fail "no package written"
    dpkg-deb -I "$deb" >"$work/control.log" || fail "dpkg-deb -I failed"
    [[ $(dpkg-deb -f "$deb" Package) == zarn-finance ]] || fail "package name"
    [[ $(dpkg-deb -f "$deb" Version) == 0.11.0 ]] || fail "package version"
    depends=$(dpkg-deb -f "$deb" Depends)
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
    # The packages that hold these libraries on this machine: their names
    # differ between releases (libicu72 or libicu76, libgtk-3-0t64, ...).
    needed=$(for bin in "$root/usr/bin"/*; do objdump -p "$bin"; done | sed -n 's/^ *NEEDED *//p')
    for soname in libwebkit2gtk-4.1.so.0 libgtk-3.so.0 libsqlite3.so.0 libcurl.so.4 'libicuuc.so.*'; do
      soname=$(grep -x -m 1 "$soname" <<<"$needed") || fail "the programs do not link $soname"
      lib=$(dpkg -S "*/$soname" | sed -n '1s/[:,].*//p')
      [[ -n $lib ]] || fail "no installed package holds $soname"
      [[ $depends == *"$lib "* || $depends == *"$lib,"* || $depends == *"$lib" ]] ||
        fail "Depends lacks $lib: $depends"
    done
    ;;
  *) fail "unknown mode $mode" ;;
esac

tree="$root$prefix"
actual=$(cd "$root" && find . ! -type d | sed 's|^\.||' | sort)
[[ $actual == "$(expected_files "$prefix" | sort)" ]] ||
  fail "installed files differ:"$'\n'"$(diff <(expected_files "$prefix" | sort) <(echo "$actual"))"
grep -aq -e ZARN_SHELL_PROBE -e 'probe {}' "$tree/bin/zarn_finance" &&
  fail "the installed zarn_finance carries the window probe"
grep -qx "StartupWMClass=$app_id" "$tree/share/applications/$app_id.desktop" ||
  fail "desktop entry lacks StartupWMClass=$app_id"

start_session
env "${profile_env[@]}" "$tree/bin/zarn_finance" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!

demo_copy="$work/data/$app_id/demo-0.11.0.db"
for _ in $(seq 300); do
  wm_class=$(xprop -display "$display" -name "ZARN Terminal" WM_CLASS 2>/dev/null)
  [[ -n $wm_class && -f $demo_copy ]] && break
  kill -0 "$app_pid" 2>/dev/null || fail "zarn_finance exited early"
  sleep 0.1
done
[[ $wm_class == "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ]] ||
  fail "window class: ${wm_class:-no window named ZARN Terminal}"
# The window has its class as soon as it exists; it is mapped a moment later.
window_viewable() { xwininfo -display "$display" -name "ZARN Terminal" | grep -q "Map State: IsViewable"; }
wait_until 30 "the window is not shown" window_viewable
# The page itself, served from the installed program.
wait_for_page "$work/shot.png"
cmp -s "$demo_copy" "$tree/share/zarn-finance/resources/demo.db" ||
  fail "the demo copy is not the installed demo database"
echo "installed program ($mode) passed"
