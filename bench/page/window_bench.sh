#!/usr/bin/env bash
# Times the page load in the desktop program's own window (WebKitGTK under
# Xvfb, the calls through its message channel to the host in the program), on
# a copy of a user database, with the test-only probe build of the program:
#
#   bench/page/window_bench.sh PROBE DB [RUNS]
#
# e.g. bench/page/window_bench.sh build/apps/desktop/shell/zarn_shell_probe /tmp/zarn-large.db 5
# Each run starts the program with fresh HOME and XDG folders and the database
# as the user's portfolio; the figure is from the navigation to the last
# start-up call answered and drawn. Prints every run and the median.
set -uo pipefail

probe=$1
db=$2
runs=${3:-5}
source "$(dirname "$0")/../../tests/support/window_session.sh"
start_session

figures=()
for run in $(seq "$runs"); do
  rm -rf "$work/data" "$work/cache" "$work/config" "$work/home"
  mkdir -p "$work/data/dev.pellwick.zarnfinance" "$work/cache" "$work/config" "$work/home"
  cp "$db" "$work/data/dev.pellwick.zarnfinance/portfolio.db"
  start_probe "run$run" "$probe" "page load"
  line=$(grep '^probe page load: ' "$work/run$run.out") || fail "no page load figure (run $run)"
  close_probe
  ms=$(sed -n 's/.*"load":\([0-9]*\).*/\1/p' <<<"$line")
  [[ -n $ms ]] || fail "run $run: $line"
  echo "run $run: ${line#probe page load: }"
  figures+=("$ms")
done

median=$(printf '%s\n' "${figures[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "page load in the window: median ${median} ms over ${runs} runs (${figures[*]}); budget 800 ms"
