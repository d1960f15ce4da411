#!/usr/bin/env bash
# How the program starts beside itself, under Xvfb with a session bus: a
# second launch on the same data folder exits 0 and raises the running window
# instead of opening another, a launch on another folder runs beside it.
#
#   window_start.sh PROBE ZARN_FINANCE
set -uo pipefail

probe=$1
app=$2
source "$(dirname "$0")/../support/window_session.sh"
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

echo "window start test passed"
