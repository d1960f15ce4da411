#!/usr/bin/env bash
# Times what a user feels in the desktop program's own window (WebKitGTK under
# Xvfb, the calls through its message channel to the host in the program), on
# copies of user databases, with the test-only probe build of the program:
#
#   bench/page/window_bench.sh PROBE RUNS NAME=DB[@OTHER_PROBE] ...
#
# e.g. bench/page/window_bench.sh build/apps/desktop/shell/zarn_shell_probe 7 \
#        demo=build/apps/desktop/shell/resources/demo.db 10y=/tmp/zarn-10y.db 30y=/tmp/zarn-30y.db
# Each run starts the program with fresh HOME and XDG folders and one database
# as the user's portfolio, waits for the first screen to stay as it is, then
# clicks every tab in turn and waits the same way, reading the memory of the
# program and of the web engine's processes after each. The databases take
# turns run by run (each round in another order), so that a slow minute of the
# machine falls on all of them; a database named with another probe build
# beside it compares two builds the same way. Prints every run, then the
# medians side by side.
set -uo pipefail

probe=$1
runs=$2
shift 2
names=()
dbs=()
probes=()
for arg in "$@"; do
  names+=("${arg%%=*}")
  db=${arg#*=}
  dbs+=("${db%%@*}")
  [[ $db == *@* ]] && probes+=("${db#*@}") || probes+=("$probe")
done
source "$(dirname "$0")/../../testkit/window_session.sh"
start_session

tabs=(Structure Performance Decisions Categories Yields Cash-like Portfolio)
figures="$work/figures.tsv"
: >"$figures"

# field OUT KEY NAME: the number NAME of the JSON on the line "probe KEY: {...}"
field() {
  sed -n "s/^probe $2: .*\"$3\":\([0-9]*\).*/\1/p" "$1"
}

kib() {
  [[ -n $1 ]] && echo $(($1 / 1024))
}

# note DB FIGURE VALUE: one figure of one run, for the medians.
note() {
  [[ -n $3 ]] || fail "no figure $2 ($1)"
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$figures"
}

run_once() {
  local name=$1 db=$2 build=$3 out
  rm -rf "$work/data" "$work/cache" "$work/config" "$work/home"
  mkdir -p "$work/data/dev.pellwick.zarnfinance" "$work/cache" "$work/config" "$work/home"
  cp "$db" "$work/data/dev.pellwick.zarnfinance/portfolio.db"
  rm -f "$work/$name".*
  local launched
  launched=$(date +%s%3N)
  start_probe "$name" "$build" screens
  out="$work/$name.out"
  close_probe
  local shown
  shown=$(field "$out" "first screen" shownAt)
  [[ -n $shown ]] || fail "no first screen ($name): $(grep '^probe first screen' "$out")"
  note "$name" "launch to first screen" $((shown - launched))
  note "$name" "launch to navigation" $(($(field "$out" "first screen" navigatedAt) - launched))
  note "$name" "page load (last start-up call drawn)" "$(field "$out" "first screen" load)"
  note "$name" "first screen: answers (kB)" "$(kib "$(field "$out" "first screen" answerBytes)")"
  note "$name" "first screen: answers read by JSON.parse (ms)" "$(field "$out" "first screen" parseMs)"
  for tab in "${tabs[@]}"; do
    note "$name" "tab $tab" "$(field "$out" "tab $tab" ms)"
    note "$name" "tab $tab: answers (kB)" "$(kib "$(field "$out" "tab $tab" answerBytes)")"
    note "$name" "tab $tab: answers read by JSON.parse (ms)" "$(field "$out" "tab $tab" parseMs)"
    note "$name" "memory after $tab: all processes, peak" "$(field "$out" "memory $tab" peak)"
  done
  note "$name" "memory: all processes, resident at the end" "$(field "$out" "memory Portfolio" rss)"
  note "$name" "memory: the program, peak" "$(field "$out" "memory Portfolio" programPeak)"
  note "$name" "memory: the program, resident at the end" "$(field "$out" "memory Portfolio" programRss)"
  echo "$name: $(grep -E '^probe (first screen|tab|memory Portfolio)' "$out" | sed 's/^probe //' | paste -sd ' ')"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$runs"); do
  count=${#names[@]}
  for i in $(seq 0 $((count - 1))); do
    pick=$(((i + round) % count))
    echo -n "round $round, "
    run_once "${names[$pick]}" "${dbs[$pick]}" "${probes[$pick]}"
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The median of each figure per database (ms, or MiB for memory), one column each.
awk -F'\t' -v order="${names[*]}" '
  { key = $2; if (!(key in seen)) { seen[key] = 1; keys[++nkeys] = key }
    values[$1, key] = values[$1, key] " " $3 }
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    n = split(order, db, " ")
    line = "| median |"; for (d = 1; d <= n; d++) line = line " " db[d] " |"; print line
    line = "|---|";     for (d = 1; d <= n; d++) line = line "---|";       print line
    for (k = 1; k <= nkeys; k++) {
      line = "| " keys[k] " |"
      for (d = 1; d <= n; d++) line = line " " median(values[db[d], keys[k]]) " |"
      print line
    }
  }' "$figures"
