#!/usr/bin/env bash
# The host's value fields under a real X server, typed into as a German user does. On the main
# view's operation page the damping field takes "2,5"; "30.000" is refused (the point could
# separate thousands); "33" given up with Escape shows "2,5" again and the Tab after it writes
# nothing; a damping of 99 (allowed 0 to 60) is
# refused with a note beside the field and nothing is written, and so is 77 left by a click on
# another tab, which keeps the page with the note. The window is closed and its
# data set saved (Yes): the saved damping must be 2.5. Screenshots show the German numbers
# ("1,0") and the note. Waits for windows and values, never for a fixed time.
# Arguments: velumor-host, the registry, a folder for files.
set -u
host=$1 registry=$2 work=$3
xscreen=1024x768x24
source "$(dirname "$0")/x_session.sh"
source "$here/x_windows.sh"
db=$work/datasets.sqlite
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
unset VELUMOR_LANG
start_host --lang de --db "$db" --view Velumor.VelumorMainViewClass

until_ok 60 shown '^Gerätedaten' || fail "the main view did not appear"
main=$(titled '^Gerätedaten')
# Where the window's client area starts on the screen, for reading screenshots.
origin() {
  xdotool mousemove --window "$main" 0 0
  eval "$(xdotool getmouselocation --shell)"
  ox=$X oy=$Y
}
click() { xdotool mousemove --window "$main" "$1" "$2" click --repeat "${3:-1}" 1; }
# Whether more than COUNT pixels of the client rectangle X0 Y0 X1 Y1 in the screenshot FILE
# have the colour class: "white" (a text field) or "note" (the refusal note's pale yellow).
pixels() {  # FILE KIND X0 Y0 X1 Y1 COUNT
  [ "$(python3 "$here/pixels.py" count "$1" "$2" $((ox + $3)) $((oy + $4)) $((ox + $5)) $((oy + $6)))" -gt "$7" ]
}
# Client coordinates of the operation page (the last tab), its damping and QmMax fields.
tab_x=518 tab_y=42 damping_x=255 damping_y=142 qmax_x=250 qmax_y=211
other_tab_x=375  # the display page, left of the operation page once that is selected

origin
# Connect (Gerät > Verbinden); the parameter pages then join the tab strip. Return goes only
# once the menu's popup stands (it carries no process id, so every visible window counts).
click 300 250
before=$(visible)
xdotool key alt+g
until_ok 10 more_visible "$before" || fail "the device menu did not open"
xdotool key Return
operation_page() {
  click $tab_x $tab_y
  shot operation
  pixels "$work/operation.png" white $((qmax_x - 40)) $((qmax_y - 4)) $((qmax_x + 40)) $((qmax_y + 4)) 200
}
until_ok 20 operation_page || fail "the operation page did not show"

type_into() {  # X Y TEXT: replaces the field's text and leaves the field with Tab
  click "$1" "$2" 3
  xdotool key ctrl+a
  xdotool type --delay 15 "$3"
  xdotool key Tab
}
note_below_damping() {
  shot "$1"
  pixels "$work/$1.png" note $((damping_x - 100)) $((damping_y + 10)) $((damping_x + 150)) $((damping_y + 30)) 300
}
no_note() { ! note_below_damping "$1"; }

# The pixels of the damping field in the screenshot FILE, as one hash.
field_look() {
  python3 "$here/pixels.py" hash "$1" $((ox + damping_x - 56)) $((oy + damping_y - 6)) $((ox + damping_x + 50)) $((oy + damping_y + 6))
}

# A German number is taken: no note.
type_into $damping_x $damping_y "2,5"
until_ok 5 no_note taken || fail "a note stood after 2,5 was typed"
taken_look=$(field_look "$work/taken.png")

# "30.000" could hold a thousands separator in German: refused beside the field, not read as 30.
type_into $damping_x $damping_y "30.000"
until_ok 5 note_below_damping grouped || fail "no note beside the field after 30.000 was typed"

# Escape gives up what was typed: the field shows 2,5 again, and the Tab after it writes nothing
# (33 would be taken; the saved damping below tells).
click $damping_x $damping_y 3
xdotool key ctrl+a
xdotool type --delay 15 "33"
shows_typed() {
  shot typed
  [ "$(field_look "$work/typed.png")" != "$taken_look" ]
}
until_ok 5 shows_typed || fail "the typed 33 did not show"
xdotool key Escape
xdotool key Tab
escaped() {
  shot escaped
  [ "$(field_look "$work/escaped.png")" = "$taken_look" ] && ! note_below_damping escaped
}
until_ok 5 escaped || fail "the field did not show 2,5 again after Escape"
# 99 is beyond 0 to 60: the note tells it beside the field.
type_into $damping_x $damping_y "99"
until_ok 5 note_below_damping refused || fail "no note beside the field after 99 was typed"

# 77, typed and left by a click on another tab: the edit is refused, so the page stays with the
# note beside the field (a page that went would leave the refusal unseen).
click $damping_x $damping_y 3
xdotool key ctrl+a
xdotool type --delay 15 "77"
click $other_tab_x $tab_y
until_ok 5 note_below_damping left-refused || fail "no note beside the field after 77 was left by a tab click"
pixels "$work/left-refused.png" white $((qmax_x - 40)) $((qmax_y - 4)) $((qmax_x + 40)) $((qmax_y + 4)) 200 ||
  fail "the operation page went although its edit was refused"

# The user closes the window and saves the data set; the host ends by itself.
python3 "$here/xwin.py" close "$main"
box=
find_box() {
  box=$(xdotool search --onlyvisible --pid "$host_pid" --name '.' 2>/dev/null | while read -r w; do
    [ "$w" != "$main" ] && echo "$w"; done | tail -1)
  [ -n "$box" ]
}
until_ok 20 find_box || fail "the save question did not appear"
shot save-question
# Ja (the default button), again each second until the box has taken it (a key sent before it has the focus is lost).
deadline=$((SECONDS + 30)) next=0
while ! ended; do
  [ $SECONDS -lt $deadline ] || fail "the host still runs after its window was closed"
  if [ $SECONDS -ge $next ] && find_box; then
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return
    next=$((SECONDS + 1))
  fi
  sleep 0.1
done
wait "$host_pid"
rc=$?
host_pid=
[ $rc -eq 0 ] || fail "the host exited with status $rc"
no_sanitizer_report

saved=$(python3 - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
row = c.execute("SELECT i.value FROM datasets d JOIN dataset_items i ON i.rowset = d.rowset"
                " WHERE i.name = 'DAMPING_VALUE' ORDER BY d.saved_at DESC LIMIT 1").fetchone()
print(row[0] if row else "none")
PY
)
[ "$saved" = "2.5" ] || fail "the saved damping is $saved, not 2.5"
echo "PASSED: damping 2,5 taken and saved, 30.000 and 99 refused beside the field, 33 given up with Escape; screenshots in $work"
exit 0
