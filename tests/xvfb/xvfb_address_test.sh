#!/usr/bin/env bash
# The device's address under a real X server, in the main view's Device-Info page: the Address
# field shows the address and takes no typing, and the Tab key passes it by; the address is
# changed through Device > Set address / name, which takes only what the device takes.
#   1. Tab from the start of the page lands on the tag field, not on the address.
#   2. A click into the Address field and "64" typed there change nothing: the field looks as
#      before and the title still names address 0.
#   3. Set address / name refuses "1E3" (a number, but no address) and takes "12": the title
#      then names address 12.
# Waits for windows and values, never for a fixed time. Arguments: velumor-host, the registry, a
# folder for files.
set -u
host=$1 registry=$2 work=$3
source "$(dirname "$0")/x_session.sh"
source "$here/window_manager.sh"
source "$here/x_windows.sh"

start_host --lang en --db "$work/datasets.sqlite" --view Velumor.VelumorMainViewClass
title() { xdotool getwindowname "$main" 2>/dev/null; }

until_ok 30 shown "^Device Data" || fail "the main view did not appear"
main=$(titled "^Device Data")
[[ $(title) == *"[0]"* ]] || fail "the title does not name address 0: $(title)"
# Where the window's client area starts on the screen.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool mousemove --window "$main" 0 0
eval "$(xdotool getmouselocation --shell)"
ox=$X oy=$Y
xdotool mousemove 1270 790
# The Address and TAG-Number fields in the client area, inside their frames.
address=(147 72 278 84) tag=(147 95 278 107)
at() { local -n r=$1; echo $((ox + r[0])) $((oy + r[1])) $((ox + r[2])) $((oy + r[3])); }
highlighted() {  # FIELD FILE: whether the field shows the keyboard's focus
  [ "$(python3 "$here/pixels.py" count "$work/$2.png" highlight $(at "$1"))" -gt 20 ]
}
shot start
highlighted address start && fail "the Address field has the keyboard at the start"

# 1. Tab from the start lands on the tag field.
xdotool key Tab
tag_focused() {
  shot tabbed
  highlighted address tabbed && fail "Tab moved the keyboard to the Address field"
  highlighted tag tabbed
}
until_ok 10 tag_focused || fail "Tab did not move the keyboard to the tag field"

# 2. A click into the Address field and typing there change nothing. Tab then leaves it: once
# the tag field has the keyboard again, the typed keys have been dealt with.
xdotool mousemove --window "$main" $(((address[0] + address[2]) / 2)) $(((address[1] + address[3]) / 2)) click 1
address_focused() { shot clicked && ! highlighted tag clicked; }
until_ok 10 address_focused || fail "the click into the Address field did not take the keyboard from the tag field"
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "64"
xdotool key Return Tab
until_ok 10 tag_focused || fail "Tab did not leave the Address field"
shot typed
changed=$(python3 "$here/pixels.py" differ "$work/start.png" "$work/typed.png" $(at address))
[ "$changed" -eq 0 ] || fail "typing changed the Address field ($changed pixels); see $work/typed.png"
[[ $(title) == *"[0]"* ]] || fail "typing into the Address field changed the address: $(title)"

# 3. Device > Set address / name (once connected): "1E3" is refused, "12" taken.
dialog() { titled "^Set address / name$"; }
until_ok 40 connected_entry 100 a "^Set address / name$" || fail "Set address / name did not open"
box=$(dialog)
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 30 "1E3"
xdotool key Return
shot refused
# Return on a refused entry leaves the dialog open; the entry is then replaced by a good one.
[ -n "$(dialog)" ] || fail "the dialog took \"1E3\""
xdotool key ctrl+a
xdotool type --delay 30 "12"
xdotool key Return
address_12() { [[ $(title) == *"[12]"* ]]; }
until_ok 10 address_12 || fail "the title does not name address 12 after the dialog: $(title)"
until_ok 10 gone "^Set address / name$" || fail "the dialog stayed after \"12\""
no_sanitizer_report
echo "PASSED: the Address field takes no typing and no Tab; the dialog took 12 and refused 1E3; screenshots in $work"
exit 0
