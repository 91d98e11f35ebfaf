# How the tests of the host under an X server start it, find its windows and drive them; sourced
# after x_session.sh. Every wait polls with a deadline, never for a fixed time.

# start_host ARG...: the host in real windows with these arguments (beside the registry); its
# output is added to $log, so a test that starts it again keeps what the earlier one said.
start_host() {
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" "$host" --registry "$registry" "$@" \
    >>"$log" 2>&1 &
  host_pid=$!
}
ended() { ! kill -0 "$host_pid" 2>/dev/null; }

# until_ok SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; false
# when the deadline passes first, or at once when the host it waits on has ended (what it was
# waiting for will not come then; the host's output says why).
until_ok() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ -n "$host_pid" ] && ended && return 1
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# The host's newest visible top-level window whose whole title matches the pattern (xdotool's
# own name search also finds native child windows, and windows by a name they had before).
# Top-level is one level below the root, two under a window manager, which frames each window
# (window_manager.sh sets $top_depth).
titled() {
  xdotool search --maxdepth "${top_depth:-1}" --onlyvisible --pid "$host_pid" --name '' 2>/dev/null | while read -r w; do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]] && echo "$w"
  done | tail -1
}
shown() { [ -n "$(titled "$1")" ]; }
gone() { [ -z "$(titled "$1")" ]; }
shown_or_ended() { ended || shown "$1"; }
# wait_window VAR TITLE: sets VAR to the window's id once it is shown; fails the test when it
# is not. Not called in $(...): there a failure would end only the subshell, and its message
# would become the window's id.
wait_window() {
  until_ok 30 shown_or_ended "$2" || fail "no window \"$2\" appeared"
  ended && fail "the host ended while a window \"$2\" was awaited"
  printf -v "$1" '%s' "$(titled "$2")"
}
# Every visible window on this private display: a menu's popup carries no process id.
visible() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
more_visible() { [ "$(visible)" -gt "$1" ]; }

# connected_entry DELAY KEY TITLE: in the main view ($main), Device > Connect and then the
# Device menu's entry KEY, keys DELAY ms apart; true once a window TITLE shows, within 3 s. Tried
# again (until_ok) until the connection is up and the entry works.
connected_entry() {
  xdotool windowactivate --sync "$main" 2>/dev/null
  xdotool key --delay "$1" alt+d c
  xdotool windowactivate --sync "$main" 2>/dev/null
  xdotool key --delay "$1" alt+d "$2"
  until_ok 3 shown "$3"
}

# keys WINDOW KEY...: keyboard input to the window, focused first.
keys() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key --delay 40 "$@"
}
typed() {  # WINDOW TEXT
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool type --delay 30 "$2"
}
# retry SECONDS CHECK ACTION...: does ACTION until CHECK holds, giving each try two seconds; a
# window that has just appeared may not take input yet. False when the deadline passes.
retry() {
  local deadline=$((SECONDS + $1)) check=$2
  shift 2
  while :; do
    "$@"
    until_ok 2 eval "$check" && return 0
    [ $SECONDS -ge $deadline ] && return 1
  done
}
shot() { python3 "$here/xwin.py" shot "$work/$1.png" || fail "no screenshot $1"; }  # NAME

no_sanitizer_report() {
  ! grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log" || fail "a sanitizer report"
}
# expect_exit WHAT: the host ends by itself with status 0 and no sanitizer report.
expect_exit() {
  until_ok 30 ended || fail "the host still runs after $1"
  wait "$host_pid"
  local rc=$?
  host_pid=
  [ $rc -eq 0 ] || fail "the host exited with status $rc after $1"
  no_sanitizer_report
}

# dataset_tag DB NAME: the tag a data set of the database holds (empty when there is none).
dataset_tag() {
  python3 - "$1" "$2" <<'PY'
import sqlite3, sys
try:
    c = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
    row = c.execute("SELECT i.value FROM datasets d JOIN dataset_items i ON i.rowset = d.rowset"
                    " WHERE d.name = ? AND i.name = 'TAG'", (sys.argv[2],)).fetchone()
    print(row[0] if row else "")
except sqlite3.Error:
    print("")
PY
}
tag_saved() { [ "$(dataset_tag "$1" "$2")" = "$3" ]; }  # DB NAME TAG
