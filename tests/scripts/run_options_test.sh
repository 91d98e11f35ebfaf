#!/usr/bin/env bash
# scripts/run.sh as a newcomer starts it, through --dry-run (nothing is installed, built or run):
# it builds only what the host needs and configures only a build folder that is not configured
# yet; every host option is handed on or refused before anything is built (headless, those of
# real windows are refused with the reason); a Wayland display nobody serves is no display.
# Arguments: scripts/run.sh. Writes only below a fresh folder; no display of the machine is used.
set -u
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELUMOR_BUILD_DIR=$work/build XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR"
failed=0
fail() {
  echo "FAIL: $*"
  echo "--- output:"
  echo "$out"
  failed=1
}
# dry [env NAME=VALUE...] -- ARGS...: run.sh --dry-run with ARGS, without any display unless the
# environment given sets one; its output in $out, its status in $rc.
dry() {
  local env=()
  while [ "$1" != -- ]; do
    env+=("$1")
    shift
  done
  shift
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "${env[@]}" bash "$run" --dry-run "$@" 2>&1)
  rc=$?
}
hosts() { grep -c '^run.sh: would run: .*/velumor-host ' <<<"$out"; }
host_line() { grep -m1 '^run.sh: would run: .*/velumor-host ' <<<"$out"; }

# A fresh build folder is configured; a configured one is not. Only the host's target is built.
dry --
[ $rc -eq 0 ] || fail "a plain dry run: status $rc"
grep -q "would run: cmake --preset default -B $work/build" <<<"$out" || fail "a fresh build folder is not configured"
grep -q "cmake --build $work/build --target velumor-host -j [0-9]" <<<"$out" || fail "not only the host is built"
mkdir -p "$work/build" && touch "$work/build/CMakeCache.txt"
dry --
grep -q "cmake --preset" <<<"$out" && fail "a configured build folder is configured again"
grep -q "would not configure: $work/build is configured" <<<"$out" || fail "no word that configuring is skipped"
# Headless, the demonstration in both languages, each with its own database and folder.
[ "$(hosts)" -eq 2 ] || fail "the demonstration does not run once for each language"
for l in de en; do
  grep -q -- "--offscreen --lang $l --db $work/build/session-$l.sqlite --script apps/sessions/main_view.vhs --out $work/build/session/$l\$" \
    <<<"$out" || fail "the $l demonstration is not run as expected"
done
grep -q '^No real windows: no display is set (DISPLAY is empty)' <<<"$out" || fail "no reason for the headless run"

# Refused before anything is built: status 2, the reason, nothing of the build said.
while IFS='|' read -r args said; do
  read -ra words <<<"$args"
  dry -- "${words[@]}"
  [ $rc -eq 2 ] || fail "$args: status $rc, not 2"
  grep -qF -- "$said" <<<"$out" || fail "$args: does not say \"$said\""
  grep -q 'would' <<<"$out" && fail "$args: went on after the refusal"
done <<'CASES'
--view Velumor.VelumorDiagViewClass|--view needs real windows, and there are none: no display is set
--quit-after 5|--quit-after needs real windows, and there are none
--bogus|"--bogus" is no option of velumor-host
--lang=de|"--lang=de" is no option of velumor-host
--db|--db needs a value
--lang xx|--lang "xx" is not a language of the host; it takes de (German), en (English)
--script s.vhs --view X|--view is for real windows; a script (--script) opens its own views
CASES

# Handed on headless: into the demonstration's host, the user's choice instead of its own.
dry -- --lang de --db "$work/my.sqlite" --address 7 --device "$work/dev.json" --registry "$work/reg.json" --out "$work/out"
[ $rc -eq 0 ] || fail "options for the demonstration: status $rc"
[ "$(hosts)" -eq 1 ] || fail "--lang de does not run the German demonstration alone"
for want in "--address 7" "--device $work/dev.json" "--registry $work/reg.json" "--lang de" \
  "--db $work/my.sqlite" "--out $work/out/de" "--offscreen"; do
  grep -q -- " $want" <<<"$(host_line)" || fail "the demonstration's host does not get $want"
done
grep -q "would register .* in $work/reg.json" <<<"$out" || fail "the component is not registered where --registry says"
# A script runs as given, display or not.
dry -- --script "$work/s.vhs" --lang en --offscreen
[ "$(hosts)" -eq 1 ] && grep -q -- "--offscreen --lang en --script $work/s.vhs\$" <<<"$(host_line)" ||
  fail "a script is not run as given"
# --dry-run stands anywhere.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$run" --lang en --dry-run 2>&1)
[ "$(hosts)" -eq 1 ] || fail "--dry-run after an option is not taken"

# A Wayland display nobody serves: headless, saying so.
dry WAYLAND_DISPLAY=wayland-gone -- --lang en
grep -q '^No real windows: no Wayland compositor serves wayland-gone and no display is set' <<<"$out" ||
  fail "a Wayland display nobody serves is not told"
# One that is served (a socket of this test's own): real windows, every option handed on.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/wayland-test"
dry WAYLAND_DISPLAY=wayland-test -- --view Velumor.VelumorDiagViewClass --quit-after 500 --lang en --db "$work/w.sqlite"
[ $rc -eq 0 ] || fail "real windows: status $rc"
[ "$(hosts)" -eq 1 ] || fail "real windows: not one host"
for want in "--view Velumor.VelumorDiagViewClass" "--quit-after 500" "--lang en" "--db $work/w.sqlite"; do
  grep -q -- " $want" <<<"$(host_line)" || fail "the windows' host does not get $want"
done
grep -q -- "--offscreen\|--script" <<<"$(host_line)" && fail "the windows' host runs headless"

dry -- --help
[ $rc -eq 0 ] && grep -q '^usage: scripts/run.sh' <<<"$out" || fail "--help gives no usage"
[ $failed -eq 0 ] && echo "PASSED"
exit $failed
