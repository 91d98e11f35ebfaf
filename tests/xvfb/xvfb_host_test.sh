#!/usr/bin/env bash
# The interactive host under a real X server, driven by keyboard and close box as a user does.
# Windows and dialogs are found by their titles, fields by the items they show, and every step
# waits for what it expects (with a deadline) instead of for a fixed time.
#   1. The main view and the table view: a menu opens and closes; the tag is typed into the
#      table view's value field; the table view is closed by its close box. "Save as ..." opens
#      the data-set dialog, a new name is typed and the set saved: the database then holds it
#      with the typed tag. "Open new ..." opens the chooser listing it, Escape cancels.
#      File > Exit on the last window ends the host with status 0.
#   2. In German: the typed tag makes the data set dirty, the main window's close box asks
#      whether to save it, No, and the host ends by itself with status 0.
# No sanitizer report may appear. Leaves screenshots of the real windows.
# Arguments: velumor-host, the registry, a folder for files.
set -u
host=$1 registry=$2 work=$3
source "$(dirname "$0")/x_session.sh"
source "$here/x_windows.sh"
# Leak reports of system libraries (D-Bus, fontconfig) are suppressed; every other report counts.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

# start LANG DB VIEW...: the host in real windows with those views.
start() {
  local lang=$1 db=$2
  shift 2
  local views=()
  for v in "$@"; do views+=(--view "$v"); done
  : >"$log"
  start_host --lang "$lang" --db "$db" "${views[@]}"
}
# open_windows LANG DB MAIN-TITLE MENU-KEY TABLE-TITLE: the host with the main and the table
# view, side by side; the main view's first menu opens and closes, so both take input from then
# on.
open_windows() {
  start "$1" "$2" Velumor.VelumorMainViewClass GenericView.GenericViewClass
  wait_window table "$5"
  wait_window main "$3"
  xdotool windowmove "$table" 600 0
  local before
  before=$(visible)
  retry 20 "more_visible $before" keys "$main" Escape "$4" || fail "the main view's first menu did not open"
  python3 "$here/xwin.py" shot "$work/menu-$1.png"
  keys "$main" Escape
  until_ok 10 eval "! more_visible $before" || fail "the main view's first menu did not close"
}

# ---- 1. English: the table view, the data-set dialogs, File > Exit
db=$work/datasets.sqlite
open_windows en "$db" '^Device Data, ' alt+f '^Items$'

# The table view: typing an item's name selects its row, Tab reaches the value field.
typed "$table" TAG
keys "$table" Tab ctrl+a
typed "$table" FT-202
keys "$table" Return
python3 "$here/xwin.py" shot "$work/table.png"
python3 "$here/xwin.py" close "$table"
until_ok 10 gone '^Items$' || fail "the table view did not close"

# Save as: the dialog takes a new name, and the set with the typed tag is in the database.
retry 20 "shown '^Save data set as$'" keys "$main" Escape alt+f a || fail "Save as opened no dialog"
wait_window dialog '^Save data set as$'
python3 "$here/xwin.py" shot "$work/save-as.png"
keys "$dialog" ctrl+a
typed "$dialog" "Line 7"
keys "$dialog" Return
until_ok 10 gone '^Save data set as$' || fail "the save dialog stayed open"
until_ok 10 tag_saved "$db" "Line 7" FT-202 ||
  fail "the data set \"Line 7\" holds the tag \"$(dataset_tag "$db" "Line 7")\", not FT-202"

# Open new: the chooser opens; Escape cancels it.
retry 20 "shown '^Open data set$'" keys "$main" Escape alt+f o || fail "Open new opened no dialog"
wait_window dialog '^Open data set$'
python3 "$here/xwin.py" shot "$work/open.png"
keys "$dialog" Escape
until_ok 10 gone '^Open data set$' || fail "the open dialog did not cancel"

# File > Exit on the last window ends the host.
keys "$main" alt+f x
expect_exit "File > Exit on its last window"

# ---- 2. German: the close box, the save question, No
# The table view speaks German too.
open_windows de "$work/datasets-de.sqlite" '^Gerätedaten, ' alt+d '^Werte$'
typed "$table" TAG
keys "$table" Tab ctrl+a
typed "$table" FT-303
keys "$table" Return
python3 "$here/xwin.py" close "$table"
until_ok 10 gone '^Werte$' || fail "the table view did not close"
python3 "$here/xwin.py" close "$main"
# The typed value made the data set dirty: the main view asks whether to save it.
wait_window box '^RQ4400'
python3 "$here/xwin.py" shot "$work/save-question.png"
keys "$box" alt+n
expect_exit "the close box of its last window and No to the save question"
echo "PASSED: exit 0 both ways, screenshots in $work"
exit 0
