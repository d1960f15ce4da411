#!/usr/bin/env bash
# Times the test host's start, from its launch to the line that says it
# listens, on a new data folder and on copies of user databases:
#
#   bench/host_start.sh TEST_HOST RUNS NAME=DB|NAME=new ...
#
# e.g. bench/host_start.sh build/tests/host/zarn_test_host 9 new=new 30y=/tmp/zarn-30y.db
# Each run starts on a fresh data folder (the database copied in, or none);
# the entries take turns run by run. Prints the median of each.
set -euo pipefail
source "$(dirname "$0")/../testkit/test_host.sh"

host=$1
runs=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A figures
for round in $(seq "$runs"); do
  count=$#
  for i in $(seq 0 $((count - 1))); do
    entry=${@:$(((i + round) % count + 1)):1}
    name=${entry%%=*}
    db=${entry#*=}
    rm -rf "$work/data"
    mkdir -p "$work/data"
    [[ $db == new ]] || cp "$db" "$work/data/portfolio.db"
    start=$(date +%s%N)
    started=0
    start_test_host "$host" --data-dir "$work/data" || started=$?
    end=$(date +%s%N)
    kill "$test_host_pid"
    wait "$test_host_pid" 2>/dev/null || true
    ((started == 0)) || { echo "run $round $name: $test_host_line"; exit 1; }
    figures[$name]+=" $(((end - start) / 1000000))"
  done
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${!figures[@]}"; do
  sorted=($(tr ' ' '\n' <<<"${figures[$name]}" | sed '/^$/d' | sort -n))
  echo "test host start, $name: median ${sorted[$((${#sorted[@]} / 2))]} ms (${figures[$name]# })"
done
