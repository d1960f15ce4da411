#!/usr/bin/env bash
# What each large answer costs on its way through the window's bridge, on a
# copy of a user database:
#
#   bench/page/bridge_cost.sh BUILD DB
#
# The probe build of the program calls each large read five times once its
# first screen has settled; zarn_bridge_cost then times the host's side of the
# same calls on another copy and prints the table.
set -uo pipefail
build=$1
db=$2
source "$(dirname "$0")/../../testkit/window_session.sh"
start_session
mkdir -p "$work/data/dev.pellwick.zarnfinance"
cp "$db" "$work/data/dev.pellwick.zarnfinance/portfolio.db"
start_probe bridge GTK_OVERLAY_SCROLLING=0 "$build/apps/desktop/shell/zarn_shell_probe" "bridge cost"
close_probe
"$build/bench/zarn_bridge_cost" "$db" <"$work/bridge.out" || fail "no figures"
