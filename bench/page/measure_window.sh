#!/usr/bin/env bash
# The window bench's table and budgets in one command, from the source folder:
#
#   bench/page/measure_window.sh [ROUNDS [BEFORE_BUILD]]   (ROUNDS: default 5)
#
# Builds what it needs in build/ (or $ZARN_BUILD_DIR), writes the generated
# databases of 10, 30 and 60 years ending today into $ZARN_BENCH_DATA (default
# /tmp/zarn-bench) unless they are there already (ZARN_BENCH_YEARS: other
# lengths, e.g. "30 60"), brings them to this build's schema, then times an
# empty page, the demo and the three, taking turns; with
# another build folder, the demo and the three in it too (`NAME-before`).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZARN_BUILD_DIR:-$root/build}
data=${ZARN_BENCH_DATA:-/tmp/zarn-bench}
rounds=${1:-5}
before=${2:-}

cmake --build "$build" -j3 --target zarn_shell_probe zarn_damage_watch zarn_make_large_db \
  zarn-migrate
day=$(date -u +%F)
mkdir -p "$data"
subjects=(empty "demo=$build/apps/desktop/shell/resources/demo.db")
for years in ${ZARN_BENCH_YEARS:-10 30 60}; do
  db="$data/zarn-${years}y-$day.db"
  [[ -f $db ]] || "$build/bench/zarn_make_large_db" "$db" --years "$years" --last-day "$day"
  # A database of an earlier build would be migrated at the start of every run.
  "$build/apps/migrate/zarn-migrate" "$db" >/dev/null
  subjects+=("${years}y=$db")
done
if [[ -n $before ]]; then
  for subject in "${subjects[@]:1}"; do subjects+=("${subject%%=*}-before=${subject#*=}@$before"); done
fi
exec "$root/bench/page/window_bench.sh" "$build" "$rounds" "${subjects[@]}"
