#!/usr/bin/env bash
# Times what a user feels in the desktop program's own window (WebKitGTK under
# Xvfb, the calls through its message channel to the host in the program), on
# copies of user databases, with the test-only probe build of the program:
#
#   bench/page/window_bench.sh BUILD RUNS SUBJECT...
#
# BUILD is a build folder (its probe and damage watch are used); a SUBJECT is
# NAME=DB[@OTHER_BUILD], or `empty`: the same window and engine with an empty
# page. e.g. bench/page/window_bench.sh build 5 empty \
#        demo=build/apps/desktop/shell/resources/demo.db 30y=/tmp/zarn-30y.db
# Each run starts the program with fresh HOME and XDG folders and one database
# as the user's portfolio, waits for the first screen to stay as it is, then
# clicks every tab in turn (Structure and Performance twice) and waits the same
# way, reading the memory of the program and of the web engine's processes
# after each. A screen's figure ends at the last repaint of the X display
# (zarn_damage_watch) before the probe saw it stay as it is; the first
# screen's counts from the program's launch. The subjects take turns run by run (each round in another
# order), so that a slow minute of the machine falls on all of them; a
# database named with another build beside it compares two builds the same
# way. Each subject but the empty page is launched a second time in its turn,
# for a click on Structure as soon as the first screen is drawn. Prints every
# run, the medians side by side, every run's figures smallest first, then the
# budgets (window_budgets.awk) as ratios between the subjects named empty,
# demo, 30y and 60y.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1
runs=$2
shift 2
probe_of() { echo "$1/apps/desktop/shell/zarn_shell_probe"; }
names=()
dbs=()
probes=()
for arg in "$@"; do
  if [[ $arg == empty ]]; then
    names+=(empty) dbs+=("") probes+=("$(probe_of "$build")")
    continue
  fi
  names+=("${arg%%=*}")
  db=${arg#*=}
  dbs+=("${db%%@*}")
  [[ $db == *@* ]] && probes+=("$(probe_of "${db#*@}")") || probes+=("$(probe_of "$build")")
done
source "$here/../../testkit/window_session.sh"
start_session

# Every repaint of the display, for the whole run.
damage="$work/damage.log"
DISPLAY=$display "$build/bench/zarn_damage_watch" >"$damage" 2>"$work/damage.err" &
damage_pid=$!
trap 'kill "$damage_pid" 2>/dev/null; cleanup' EXIT
wait_until 30 "the damage watch did not start" grep -q '^ready' "$damage"

tabs=(Structure Performance Decisions Categories Yields Cash-like Portfolio "Structure again"
  "Performance again")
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

# last_repaint FROM TO: the time of the display's last repaint from FROM to
# TO (system clock ms), none if it was not repainted.
last_repaint() {
  awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to { last = $1 } END { print last }' "$damage"
}

# repaint_figure RUN KEY FROM TO: ms from FROM to the last repaint before TO,
# with a word in the run's log when the screen was still repainting at TO
# (then the probe's 1.5 s of quiet were not quiet on the screen).
repaint_figure() {
  local last
  last=$(last_repaint "$3" "$4")
  [[ -n $last ]] || fail "no repaint of $2 ($1)"
  ((last > $4 - 250)) && echo "  $1: $2 was still repainting $(($4 - $3)) ms after its start" >&2
  echo $((last - $3))
}

# fresh_profile NAME DB: new HOME and XDG folders with a copy of DB (if any)
# as the user's portfolio, and no logs of NAME.
fresh_profile() {
  rm -rf "$work/data" "$work/cache" "$work/config" "$work/home"
  mkdir -p "$work/data/dev.pellwick.zarnfinance" "$work/cache" "$work/config" "$work/home"
  [[ -n $2 ]] && cp "$2" "$work/data/dev.pellwick.zarnfinance/portfolio.db"
  rm -f "$work/$1".*
}

# A launch whose first act is a click on Structure as soon as the first
# screen is drawn, while the page still asks for what it does not need.
early_tab_once() {
  local name=$1 db=$2 build=$3 out step="tab Structure right after the first screen"
  fresh_profile "$name-early" "$db"
  start_probe "$name-early" GTK_OVERLAY_SCROLLING=0 "$build" "early tab"
  out="$work/$name-early.out"
  close_probe
  local clicked
  clicked=$(field "$out" "$step" clickedAt)
  [[ -n $clicked ]] || fail "no $step ($name): $(grep "^probe $step:" "$out")"
  note "$name" "$step" "$(repaint_figure "$name" "$step" "$clicked" "$(field "$out" "$step" settledAt)")"
  note "$name" "$step: answers (kB)" "$(kib "$(field "$out" "$step" answerBytes)")"
  echo "$name: $(grep -E "^probe $step" "$out" | sed 's/^probe //')"
}

run_once() {
  local name=$1 db=$2 build=$3 out
  fresh_profile "$name" "$db"
  local launched
  launched=$(date +%s%3N)
  # Classic scroll bars: the overlay scroll bar's indicator fades out for about
  # a second after the page's height changes, a repaint that is no content.
  start_probe "$name" GTK_OVERLAY_SCROLLING=0 "$build" \
    "$([[ $name == empty ]] && echo 'empty page' || echo screens)"
  out="$work/$name.out"
  close_probe
  local settled
  settled=$(field "$out" "first screen" settledAt)
  [[ -n $settled ]] || fail "no first screen ($name): $(grep '^probe first screen' "$out")"
  note "$name" "launch to first screen" "$(repaint_figure "$name" "first screen" "$launched" "$settled")"
  note "$name" "of it: launch to navigation" $(($(field "$out" "first screen" navigatedAt) - launched))
  if [[ $name == empty ]]; then
    echo "$name: $(grep -E '^probe (first screen|memory)' "$out" | sed 's/^probe //' | paste -sd ' ')"
    return
  fi
  note "$name" "of it: launch to the page's last change" $(($(field "$out" "first screen" shownAt) - launched))
  note "$name" "page load (last start-up call drawn, from navigation)" "$(field "$out" "first screen" load)"
  note "$name" "first screen: answers (kB)" "$(kib "$(field "$out" "first screen" answerBytes)")"
  note "$name" "first screen: answers read by JSON.parse (ms)" "$(field "$out" "first screen" parseMs)"
  for tab in "${tabs[@]}"; do
    local clicked
    clicked=$(field "$out" "tab $tab" clickedAt)
    [[ -n $clicked ]] || fail "no tab $tab ($name): $(grep "^probe tab $tab:" "$out")"
    note "$name" "tab $tab" "$(repaint_figure "$name" "tab $tab" "$clicked" "$(field "$out" "tab $tab" settledAt)")"
    note "$name" "tab $tab: the page's last change" "$(field "$out" "tab $tab" ms)"
    note "$name" "tab $tab: answers (kB)" "$(kib "$(field "$out" "tab $tab" answerBytes)")"
    note "$name" "tab $tab: answers read by JSON.parse (ms)" "$(field "$out" "tab $tab" parseMs)"
  done
  note "$name" "memory: all processes, peak" "$(field "$out" "memory at the end" peak)"
  note "$name" "memory: all processes, resident at the end" "$(field "$out" "memory at the end" rss)"
  note "$name" "memory: the program, peak" "$(field "$out" "memory at the end" programPeak)"
  note "$name" "memory: the program, resident at the end" "$(field "$out" "memory at the end" programRss)"
  echo "$name: $(grep -E '^probe (first screen|tab|memory at the end)' "$out" | sed 's/^probe //' | paste -sd ' ')"
  echo -n "  "
  early_tab_once "$name" "$db" "$build"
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

# The median of each figure per subject (ms, or MiB for memory), one column
# each, then the budgets.
awk -F'\t' -v order="${names[*]}" -f "$here/window_medians.awk" -f "$here/window_table.awk" "$figures"
echo
awk -F'\t' -v order="${names[*]}" -v runs=1 -f "$here/window_medians.awk" -f "$here/window_table.awk" "$figures"
echo
awk -F'\t' -f "$here/window_medians.awk" -f "$here/window_budgets.awk" "$figures"
