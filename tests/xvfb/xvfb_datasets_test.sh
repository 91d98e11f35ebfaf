#!/usr/bin/env bash
# Data sets in real windows: nothing a user changed is lost without a word or a question.
#   1. English, on a database that cannot be written (/dev/null/...): the tag is typed into the
#      table view, so the set is changed. File > Save to data base asks for the set's name (the
#      session has none yet) and then says in a box of the host that the save failed and why.
#      Load from data base asks whether to save the changed set: Cancel changes nothing; No
#      loads, which fails and says why; Yes saves, which fails and says why, and loads nothing.
#      The main window's close box, Yes to the save question: the failed save is told while
#      the window is still there; then the host ends by itself with status 0.
#   2. German, on a fresh database: the changed set is saved under a name typed into the dialog
#      the first save brings; changed again, Load from data base asks, Yes saves it into that
#      set and loads it. Both tags are found in the database.
# Windows are found by their titles; every step waits for what it expects (with a deadline),
# never for a fixed time. No sanitizer report may appear. Leaves screenshots of the real windows.
# Arguments: velumor-host, the registry, a folder for files.
set -u
host=$1 registry=$2 work=$3
source "$(dirname "$0")/x_session.sh"
source "$here/x_windows.sh"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

start() {  # LANG DB: the host with the main view and the table view, telling afresh
  : >"$log"
  start_host --lang "$1" --db "$2" --view Velumor.VelumorMainViewClass --view GenericView.GenericViewClass
}
logged() { grep -c -- "$1" "$log"; }  # how many lines of the host's output hold the text
logged_times() { [ "$(logged "$1")" -eq "$2" ]; }
# answer_box KEY...: the host's box (titled Velumor) takes the keys and goes.
box='^Velumor$'
answer_box() {
  local w
  wait_window w "$box"
  retry 20 "! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx $w" keys "$w" "$@" ||
    fail "the box of the host did not take $*"
}
type_tag() {  # TAG: typed into the table view's value field of the item TAG
  typed "$table" TAG
  keys "$table" Tab ctrl+a
  typed "$table" "$1"
  keys "$table" Return
}
retype_tag() {  # TAG: the value field has kept the keyboard since type_tag
  keys "$table" ctrl+a
  typed "$table" "$1"
  keys "$table" Return
}
# The main view's File menu, KEY on it; DONE is the check that the entry did its work.
file_menu() {  # MENU-KEY ENTRY-KEY CHECK
  retry 20 "$3" keys "$main" Escape "$1" "$2" || fail "the file menu's entry $2 did nothing"
}
open_windows() {  # LANG DB MAIN-TITLE TABLE-TITLE
  start "$1" "$2"
  table_title=$4
  wait_window table "$table_title"
  wait_window main "$3"
  xdotool windowmove "$table" 600 0
}

# ---- 1. English, a database that cannot be written
nowhere=/dev/null/datasets.sqlite
saved_failed="could not be saved to \"$nowhere\": the folder cannot be created"
load_failed="could not be loaded from \"$nowhere\": the file does not exist"
open_windows en "$nowhere" '^Device Data, ' '^Items$'
type_tag FT-202

# Save to data base: the session has no set yet, so the name is asked first; then the failure.
file_menu alt+f t "shown '^Save data set as$'"
wait_window dialog '^Save data set as$'
shot save-first-asks-name
keys "$dialog" Return
until_ok 20 logged_times "$saved_failed" 1 || fail "the failed save was not told"
wait_window seen_box "$box"
shot save-failed
answer_box Return

# Load from data base on the changed set: the question; Cancel changes nothing.
file_menu alt+f l "shown '$box'"
shot load-asks
answer_box Escape
# No: the load is tried, and fails with its reason.
file_menu alt+f l "shown '$box'"
answer_box alt+n
until_ok 20 logged_times "$load_failed" 1 || fail "the failed load was not told"
shot load-failed
answer_box Return
# Yes: the save is tried first (the name asked again), fails, and nothing is loaded.
file_menu alt+f l "shown '$box'"
answer_box alt+y
wait_window dialog '^Save data set as$'
keys "$dialog" Return
until_ok 20 logged_times "$saved_failed" 2 || fail "the failed save before the load was not told"
answer_box Return

# The close box, Yes to the save question: the failure is told while the window still stands.
python3 "$here/xwin.py" close "$table"
until_ok 10 gone "$table_title" || fail "the table view did not close"
python3 "$here/xwin.py" close "$main"
wait_window question '^RQ4400'
keys "$question" alt+y
wait_window dialog '^Save data set as$'
keys "$dialog" Return
until_ok 20 logged_times "$saved_failed" 3 || fail "the failed save at the close was not told"
wait_window seen_box "$box"
shown '^Device Data, ' || fail "the window went before the failed save was told"
shot close-save-failed
answer_box Return
expect_exit "the close box of its last window"
logged_times "$load_failed" 1 || fail "a load ran after a Yes whose save failed"
logged_times "velumor-host: " 4 || fail "the host told $(logged "velumor-host: ") messages, not 4"

# ---- 2. German: the first save names the set; the changed set is saved before it is reloaded
db=$work/datasets-de.sqlite
rm -f "$db"
open_windows de "$db" '^Gerätedaten, ' '^Werte$'
type_tag FT-303
file_menu alt+d z "shown '^Datensatz speichern unter$'"
wait_window dialog '^Datensatz speichern unter$'
keys "$dialog" ctrl+a
typed "$dialog" "Linie 7"
shot de-save-first-asks-name
keys "$dialog" Return
until_ok 20 tag_saved "$db" "Linie 7" FT-303 ||
  fail "the set \"Linie 7\" holds the tag \"$(dataset_tag "$db" "Linie 7")\", not FT-303"
retype_tag FT-404
file_menu alt+d l "shown '$box'"
shot de-load-asks
answer_box Return  # Ja, the default button
until_ok 20 tag_saved "$db" "Linie 7" FT-404 ||
  fail "the changed set was not saved before the load: \"Linie 7\" holds \"$(dataset_tag "$db" "Linie 7")\""
tag_saved "$db" default "" || fail "a set \"default\" was written unasked"
python3 "$here/xwin.py" close "$table"
until_ok 10 gone "$table_title" || fail "the table view did not close"
python3 "$here/xwin.py" close "$main"
expect_exit "the close box of its last window, the set saved"
[ "$(logged "velumor-host: ")" -eq 0 ] || fail "the German session told a failure"
echo "PASSED: failures told in boxes of the host, changed sets asked about; screenshots in $work"
exit 0
