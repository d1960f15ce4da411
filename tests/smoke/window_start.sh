#!/usr/bin/env bash
# How the program starts beside itself and when it cannot start, under Xvfb
# with a session bus: a second launch on the same data folder exits 0 and
# raises the running window instead of opening another, a launch on another
# folder runs beside it; a portfolio.db cut short still opens the window,
# whose notice names the damage and the backup beside it and restores that
# backup in one step, the damaged file kept aside as it was; another
# program's portfolio.db is named in a dialog whose button opens the data
# folder, the program exits 1 once it is closed, the file stays byte for byte
# as it was and the web view made nothing beside it. Writes a screenshot of
# that dialog.
#
#   window_start.sh PROBE ZARN_FINANCE SCREENSHOT_PNG
set -uo pipefail

probe=$1
app=$2
shot=$3
source "$(dirname "$0")/../../testkit/window_session.sh"
start_session
export DISPLAY=$display
title="ZARN Terminal"

count_visible() { [[ $(visible_windows "$1" | wc -l) -eq $2 ]]; }

# True when the window titled $1 is stacked above the one titled $2 (xwininfo
# lists the root's children from the top down).
stacked_above() {
  local order
  order=$(xwininfo -root -children | grep -oF -e "\"$1\"" -e "\"$2\"" | tr -d '"')
  [[ $(head -n 1 <<<"$order") == "$1" && $order == *"$2"* ]]
}

# --- one instance per data folder
start_probe run "$probe" serving
grep -Fxq 'probe health_check: true' "$work/run.out" || fail "the first window does not answer"
wait_until 30 "the first window is not shown" count_visible "$title" 1

xmessage -geometry 1400x1100+0+0 "a window over the program" &
cover_pid=$!
wait_until 30 "the covering window is not over the program" stacked_above xmessage "$title"

timeout 60 env "${profile_env[@]}" "$app" </dev/null >"$work/second.out" 2>"$work/second.err"
status=$?
((status == 0)) || fail "second launch on the same folder: exit status $status"
wait_until 30 "the running window was not raised" stacked_above "$title" xmessage
count_visible "$title" 1 || fail "the second launch opened a window of its own"
kill "$cover_pid"

env "${profile_env[@]}" XDG_DATA_HOME="$work/other" "$app" </dev/null \
  >"$work/other.out" 2>"$work/other.err" &
other_pid=$!
wait_until 90 "a launch on another folder did not open its own window" count_visible "$title" 2
kill "$other_pid"
wait "$other_pid" 2>/dev/null
close_probe

# --- a start on a file the program cannot open
demo_db="$(dirname "$app")/resources/demo.db"
cut="$work/cut/dev.pellwick.zarnfinance"
mkdir -p "$cut"
# The first pages of a real database: its header promises pages that are gone.
head -c 16384 "$demo_db" >"$cut/portfolio.db"
cp "$cut/portfolio.db" "$work/cut.before"
cp "$demo_db" "$cut/zarn_backup_20240101_000000.db"
start_probe cut XDG_DATA_HOME="$work/cut" "$probe" "damaged start"
said() { sed -n "s/^probe $1: //p" "$work/cut.out"; }
notice=$(said "damage notice")
[[ $notice == *"is damaged"* && $notice == *"It cannot be opened"* ]] ||
  fail "the notice does not say the file is damaged: $notice"
[[ $notice == *"Restore zarn_backup_20240101_000000.db"* ]] ||
  fail "the notice offers no restore of the backup beside it: $notice"
[[ $(said "restore from the notice") == '"Database restored successfully. The damaged database was kept as: '* ]] ||
  fail "the restore from the notice: $(said "restore from the notice")"
[[ $(said "notice buttons after the restore") == 0 ]] || fail "the notice still offers a restore"
[[ $(said health_check) == true ]] || fail "the restored window does not answer"
kept=("$cut"/zarn_damaged_*.db)
[[ ${#kept[@]} -eq 1 ]] && cmp -s "$work/cut.before" "${kept[0]}" ||
  fail "the damaged file was not kept aside as it was"
close_probe

# --- a start-up that fails
data="$work/broken"
folder="$data/dev.pellwick.zarnfinance"
mkdir -p "$folder" "$data/applications"
# A real database stamped with another program's application id.
cp "$demo_db" "$folder/portfolio.db"
printf 'ZARX' | dd of="$folder/portfolio.db" bs=1 seek=68 conv=notrunc status=none
cp "$folder/portfolio.db" "$work/portfolio.db.before"

# A file browser that writes down what it was asked to show.
cat >"$work/files" <<'SH'
#!/bin/sh
printf '%s\n' "$@" >"$0.opened"
SH
chmod +x "$work/files"
cat >"$data/applications/test-files.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Files
Exec=$work/files %u
MimeType=inode/directory;
DESKTOP
printf '[Default Applications]\ninode/directory=test-files.desktop\n' >"$work/config/mimeapps.list"

env "${profile_env[@]}" XDG_DATA_HOME="$data" "$app" </dev/null \
  >"$work/broken.out" 2>"$work/broken.err" &
app_pid=$!
wait_for_failure_dialog
import -display "$display" -window root "$shot" || fail "screenshot failed"

xdotool windowfocus --sync "$dialog" key alt+o
wait_until 30 "the data folder was not opened" test -s "$work/files.opened"
opened=$(cat "$work/files.opened")
# The program hands over the folder's URI; the desktop may pass it on as a path.
[[ $opened == "file://$folder" || $opened == "$folder" ]] ||
  fail "the file browser was asked for: $opened"
kill -0 "$app_pid" 2>/dev/null || fail "opening the folder closed the dialog"

close_failure_dialog
((status == 1)) || fail "failed start: exit status $status"
grep -q '^Failed to setup app: error encountered during setup hook: .' "$work/broken.err" ||
  fail "failed start: no setup failure text"
cmp -s "$work/portfolio.db.before" "$folder/portfolio.db" || fail "the damaged file was changed"
[[ ! -e $folder/webview ]] || fail "the failed start made the web view's folder"

echo "window start test passed; screenshot at $shot"
