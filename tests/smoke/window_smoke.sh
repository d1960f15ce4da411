#!/usr/bin/env bash
# Starts the shell under Xvfb with fresh HOME and XDG folders and checks,
# through the test-only probe build of it, that the window comes up, the
# bridge answers the page (naming the tables a call wrote) and no frame in it, the page's confirm and alert
# are the program's own dialogs, downloads land in Downloads (or are reported
# when they cannot), never replace the page, navigation away is refused and
# local storage survives a restart; and that the real zarn_finance, after a
# failed setup, ends with its text once its dialog is closed. Writes a
# screenshot of the first start.
#
#   window_smoke.sh PROBE ZARN_FINANCE SCREENSHOT_PNG
set -uo pipefail

probe=$1
app=$2
shot=$3
source "$(dirname "$0")/../../testkit/window_session.sh"
start_session

expect_line() {
  grep -Fxq -- "$2" "$work/run$1.out" || fail "run $1: missing line: $2"
}

start_probe run1 "$probe"
wait_for_page "$shot"
expect_line 1 'probe health_check: true'
expect_line 1 'probe written tables: [["categories"],[]]'
expect_line 1 'probe unknown command: "string: Command no_such_command not found"'
expect_line 1 'probe frame call: "no handler"'
expect_line 1 'probe shell open refused: "string: only http, https, mailto and tel addresses can be opened"'
expect_line 1 'probe inline script: "blocked"'
expect_line 1 'probe message dialog: ZARN Terminal / Dismiss all 3 proposals?'
expect_line 1 'probe confirm: true'
expect_line 1 'probe message dialog: ZARN Terminal / Dismiss?'
expect_line 1 'probe confirm cancelled: false'
expect_line 1 'probe message dialog: ZARN Terminal / Saved.'
expect_line 1 'probe alert: "closed"'
expect_line 1 'probe dialog title: Probe CSVs'
expect_line 1 "probe dialog: [\"$work/home/Downloads/Probe-Export.CSV\"]"
expect_line 1 'probe dialog cancelled: null'
expect_line 1 'probe page kept: "zarn://localhost/ true"'
expect_line 1 'probe navigation refused: http://127.0.0.1:65001/away'
expect_line 1 'probe location: zarn://localhost/'
expect_line 1 'probe window: 1280x1024'
expect_line 1 'probe window shrunk: 1024x700'
expect_line 1 'probe stored before: null'
close_probe

app_dir="$work/data/dev.pellwick.zarnfinance"
[[ -f $app_dir/portfolio.db ]] || fail "portfolio.db was not created"
[[ -f $app_dir/demo-0.11.0.db ]] || fail "the demo copy was not placed"
[[ -f $work/home/Downloads/Probe-Export.CSV ]] || fail "download not saved under its bare name"
[[ -f "$work/home/Downloads/Probe-Export (1).CSV" ]] || fail "second download not given a free name"
[[ $(cat "$work/home/Downloads/Probe-Export.CSV") == $'a,b\n1,2' ]] || fail "download content differs"
[[ ! -e $work/home/Probe-Export.CSV ]] || fail "download escaped the Downloads folder"
[[ $(cat "$work/home/Downloads/download") == 'not a page' ]] || fail "refused name: not saved"

start_probe run2 "$probe"
expect_line 2 'probe health_check: true'
expect_line 2 'probe stored before: "kept"'
close_probe

# A download that cannot be saved is reported over the page, which stays.
mv "$work/home/Downloads" "$work/home/Downloads.saved"
touch "$work/home/Downloads"
start_probe run4 "$probe" "unsaved download"
expect_line 4 "probe message: The download was not saved / No file could be made in $work/home/Downloads: Not a directory (os error 20)"
expect_line 4 'probe page kept: "zarn://localhost/ true"'
close_probe

# A program with neither a resources folder beside it nor an installed share
# folder: setup fails on the missing demo database, named at the installed
# place, after the user database is made, and the program ends with the text.
mkdir "$work/bare"
cp "$app" "$work/bare/zarn_finance"
env "${profile_env[@]}" XDG_DATA_HOME="$work/data3" "$work/bare/zarn_finance" </dev/null \
  >"$work/run3.out" 2>"$work/run3.err" &
app_pid=$!
wait_for_failure_dialog
close_failure_dialog
((status == 1)) || fail "missing demo database: exit status $status"
shipped="$(realpath "$work")/share/zarn-finance/resources/demo.db"
expected="Failed to setup app: error encountered during setup hook: path error: Bundled demo.db not found at $shipped"
grep -Fxq -- "$expected" "$work/run3.err" || fail "missing demo database: no setup failure text"
[[ -f $work/data3/dev.pellwick.zarnfinance/portfolio.db ]] || fail "user database not made before the failure"
grep -q CRITICAL "$work/run3.err" && fail "missing demo database: GTK complained on the way out"

echo "window smoke test passed; screenshot at $shot"
