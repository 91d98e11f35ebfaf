#!/usr/bin/env bash
# A question asked by a window that is still coming up belongs to that window: under a window
# manager, connected, the user opens Device > Diagnostics from the main view; the diagnosis
# window asks whether to read the device, and once answered it must stand in front of the main
# view, not behind it (a question owned by the main view made the window manager raise that).
# Arguments: velumor-host, the registry, a folder for files.
set -u
host=$1 registry=$2 work=$3
source "$(dirname "$0")/x_session.sh"
source "$here/window_manager.sh"
source "$here/x_windows.sh"

start_host --lang en --db "$work/datasets.sqlite"
question='^RQ4400 Coriolis Mass Flowmeter$'

until_ok 30 shown "^Device Data" || fail "the main view did not appear"
main=$(titled "^Device Data")
# Device > Connect, repeated until the diagnosis entry works; then Device > Diagnostics.
until_ok 40 connected_entry 200 g "^Diagnostics" || fail "the diagnosis window did not open"
until_ok 20 shown "$question" || fail "the diagnosis window asked nothing"
python3 "$here/xwin.py" shot "$work/question.png"
# Enter takes the question's default button, typed for real into the focused question (a key
# sent to a window directly is a synthetic event, which the toolkit may drop); again until that
# question is gone. The self-closing message that follows bears the same title.
box=$(titled "$question")
box_shown() { xdotool search --onlyvisible --pid "$host_pid" --name '' 2>/dev/null | grep -qx "$box"; }
answer() {
  xdotool windowactivate --sync "$box" 2>/dev/null
  box_shown && xdotool key Return
  until_ok 2 box_gone
}
box_gone() { ! box_shown; }
until_ok 20 answer || fail "the question did not go"
# The window in front, as the window manager activated it once the question went.
on_top() { [[ $(xdotool getwindowname "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null) == Diagnostics* ]]; }
until_ok 10 on_top || fail "the diagnosis window stands behind the main view"
python3 "$here/xwin.py" shot "$work/answered.png"
echo "PASSED: the question belonged to the diagnosis window, which stays in front; screenshots in $work"
exit 0
