# Sourced by the tests that start the program under Xvfb. Gives them a scratch
# folder `work` (removed at exit, with the X server, the session bus and the
# program `app_pid` stopped), `fail`, which shows the logs kept in `work`,
# `start_session`, which starts the X server and a session bus and sets
# `display` and `profile_env` (fresh HOME and XDG folders and that bus for
# `env`), `start_probe` and `close_probe`, `wait_for_page`, `wait_until`,
# `visible_windows` and, for a start that fails, `wait_for_failure_dialog` and
# `close_failure_dialog`.

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
app_pid=""

cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out "$work"/*.err "$work"/*.log; do
    [[ -f $f ]] && { echo "--- $f"; tail -n 40 "$f"; }
  done
  exit 1
}

start_session() {
  mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  # -noreset: by default the server resets when its last client leaves, and a
  # program started in that moment cannot open the display.
  Xvfb -displayfd 3 -screen 0 1400x1100x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  display=":$(tr -d '\n' <"$work/display")"
  start_bus
  profile_env=(HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display"
    DBUS_SESSION_BUS_ADDRESS="$bus")
}

# A session bus of the test's own, as a desktop has one: the program finds a
# running instance of itself there. It starts no services, so nothing outlives
# the test.
start_bus() {
  bus="unix:path=$work/runtime/bus"
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile --print-address=5 \
    5>"$work/bus.address" 2>"$work/bus.log" &
  bus_pid=$!
  for _ in $(seq 100); do [[ -s $work/bus.address ]] && break; sleep 0.1; done
  [[ -s $work/bus.address ]] || fail "the session bus did not start"
}

# wait_for_page SHOT_PNG: screenshots the display until it shows more than a
# blank fill (the page may still be on its way to the screen).
wait_for_page() {
  local colours=0
  for _ in $(seq 40); do
    import -display "$display" -window root "$1" || fail "screenshot failed"
    colours=$(identify -format '%k' "$1") || fail "screenshot unreadable"
    ((colours > 16)) && return 0
    sleep 0.25
  done
  fail "the window shows no page ($colours colours)"
}

# start_probe NAME [VAR=VALUE...] PROBE [SCENARIO]: runs the probe build of the
# program in the session's profile, its output in NAME.out and NAME.err, its
# standard input on a pipe (fd 4) that close_probe closes to close the window;
# waits until the probe has run its steps.
start_probe() {
  local name=$1
  shift
  mkfifo "$work/$name.stdin"
  env "${profile_env[@]}" "$@" <"$work/$name.stdin" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  exec 4>"$work/$name.stdin"
  for _ in $(seq 900); do
    grep -q '^probe done' "$work/$name.out" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the probe exited early ($name)"
    sleep 0.1
  done
  fail "no probe result within 90 s ($name)"
}

# close_probe: closes the window as its user would; fails unless the program ends well.
close_probe() {
  exec 4>&-
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "window did not close"
  wait "$app_pid"
  local status=$?
  app_pid=""
  [[ $status -eq 0 ]] || fail "the probe exited with status $status"
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local tries=$(($1 * 10)) what=$2
  shift 2
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  fail "$what"
}

# visible_windows TITLE: the ids of the mapped windows of exactly that title.
visible_windows() { DISPLAY=$display xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

# True while the program's one window is the dialog of a failed start.
failure_dialog_shown() {
  local id
  id=$(visible_windows "ZARN Terminal") && [[ $(wc -l <<<"$id") -eq 1 ]] &&
    DISPLAY=$display xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG
}

# wait_for_failure_dialog: waits for that dialog; sets `dialog` to its id.
wait_for_failure_dialog() {
  wait_until 90 "no dialog over the failed start" failure_dialog_shown
  dialog=$(visible_windows "ZARN Terminal")
}

# close_failure_dialog: closes it with Escape and waits for the program
# `app_pid` to end; sets `status` to its exit status.
close_failure_dialog() {
  DISPLAY=$display xdotool windowfocus --sync "$dialog" key Escape
  wait_until 30 "the program did not end after its dialog" eval '! kill -0 "$app_pid" 2>/dev/null'
  wait "$app_pid"
  status=$?
  app_pid=""
}
