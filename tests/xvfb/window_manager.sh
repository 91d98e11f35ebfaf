# A window manager on the test's display, for tests where activating windows and the keyboard
# focus must behave as on a desktop; sourced after x_session.sh. Returns once openbox has taken
# the screen (a window mapped before that is lost) and ends it with the test.
command -v openbox >/dev/null || { echo "FAIL: openbox is missing (scripts/setup.sh installs it)"; exit 1; }
command -v xprop >/dev/null || fail "xprop is missing (scripts/setup.sh installs x11-utils)"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
trap 'finish; kill $wm_pid 2>/dev/null' EXIT
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do wm_ready && break; sleep 0.1; done
wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
top_depth=2  # openbox frames each top-level window
