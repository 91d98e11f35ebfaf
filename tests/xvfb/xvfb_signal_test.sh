#!/usr/bin/env bash
# SIGTERM (as Ctrl+C's SIGINT) ends the interactive host as closing its last window does:
#   1. Nothing changed: the host ends by itself, status 0, with nothing asked.
#   2. The measuring point's name is changed, SIGTERM: "Save data set to database?" appears;
#      Yes (and the name the first save proposes) saves the set; the host ends with status 0.
#   3. Changed again, SIGTERM, and while the question is open a second SIGTERM: the host ends
#      at once, by the signal, and the set stays as step 2 saved it.
# Waits for windows and values, never for a fixed time. Arguments: velumor-host, the registry, a
# folder for files.
set -u
host=$1 registry=$2 work=$3
source "$(dirname "$0")/x_session.sh"
source "$here/window_manager.sh"
source "$here/x_windows.sh"
db=$work/datasets.sqlite
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

start() {
  start_host --lang en --db "$db"
  until_ok 30 shown "^Device Data" || fail "the main view did not appear"
  main=$(titled "^Device Data")
}
question='^RQ4400 Coriolis Mass Flowmeter$'
# The status the host ended with, once it has; fails the test after 30 s.
ended_with() {
  until_ok 30 ended || fail "the host still runs: $1"
  wait "$host_pid"
  status=$?
  host_pid=
}
# Types NAME as the measuring point's name and waits until the title shows it: the data set is
# then changed.
rename() {
  xdotool windowactivate --sync "$main" 2>/dev/null
  xdotool mousemove --window "$main" 300 269 click --repeat 3 1
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  local name=$1
  shows() { [[ $(xdotool getwindowname "$main" 2>/dev/null) == *": $name" ]]; }
  until_ok 10 shows || fail "the title does not show the new name \"$1\""
}
saved_name() {
  python3 - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
row = c.execute("SELECT i.value FROM datasets d JOIN dataset_items i ON i.rowset = d.rowset"
                " WHERE d.name = 'default' AND i.name = 'DESCRIPTOR'").fetchone()
print(row[0].strip() if row else "none")
PY
}

# 1. Nothing to ask.
start
kill -TERM "$host_pid"
ended_with "after SIGTERM with nothing changed"
[ $status -eq 0 ] || fail "the host ended with status $status after SIGTERM with nothing changed"

# 2. A changed set: the question, Yes, saved.
start
rename "SIGNAL TEST"
kill -TERM "$host_pid"
until_ok 20 shown "$question" || fail "SIGTERM did not ask whether to save the changed data set"
python3 "$here/xwin.py" shot "$work/question.png"
box=$(titled "$question")
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key Return
# The session's first save asks for the set's name, proposing "default".
until_ok 20 shown '^Save data set as$' || fail "Yes did not ask for the set's name"
xdotool windowactivate --sync "$(titled '^Save data set as$')" 2>/dev/null
xdotool key Return
ended_with "after the save question was answered"
[ $status -eq 0 ] || fail "the host ended with status $status after Yes"
[ "$(saved_name)" = "SIGNAL TEST" ] || fail "the saved name is \"$(saved_name)\", not \"SIGNAL TEST\""

# 3. Changed again, and a second signal while the question is open.
start
rename "NOT SAVED"
kill -TERM "$host_pid"
until_ok 20 shown "$question" || fail "SIGTERM did not ask whether to save the changed data set"
kill -TERM "$host_pid"
ended_with "after a second SIGTERM"
[ $status -eq $((128 + 15)) ] || fail "the host ended with status $status after a second SIGTERM, not by the signal"
[ "$(saved_name)" = "SIGNAL TEST" ] || fail "the second signal saved: \"$(saved_name)\""
no_sanitizer_report
echo "PASSED: SIGTERM asked before it ended the host, a second one ended it at once; screenshot in $work"
exit 0
