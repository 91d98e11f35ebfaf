#!/usr/bin/env bash
# How velumor-host's start refuses what it cannot use, in one line each, and takes what it can:
# an --address the device would refuse (checked as Set address / name checks it), and a Wayland
# display nobody serves, which counts as no display (as a dead X display does) instead of the
# toolkit's abort. Arguments: velumor-host, the registry, "windows" where the host has real
# windows (built with Qt). Writes only below a fresh folder.
set -u
host=$1 registry=$2 windows=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# Refused: status 2, one line naming the value and the rule it breaks.
while IFS='|' read -r given rule; do
  out=$("$host" --offscreen --registry "$registry" --db "$work/a.sqlite" --out "$work" --address "$given" \
    --script /dev/null 2>&1)
  rc=$?
  [ $rc -eq 2 ] || fail "--address \"$given\": status $rc, not 2"
  [ "$(wc -l <<<"$out")" -eq 1 ] || fail "--address \"$given\" said more than one line: $out"
  [[ $out == "velumor-host: --address \"$given\" is no device address: "*"$rule"* ]] ||
    fail "--address \"$given\" does not name the rule ($rule): $out"
done <<'CASES'
64|a whole number from 0 to 63
99999999999999999999|a whole number from 0 to 63
1E3|a whole number from 0 to 63
-1|a whole number from 0 to 63
1.5|a whole number from 0 to 63
1E400|a whole number from 0 to 63
abcdefghijk|a tag of 1 to 8 characters
a~b|a tag of 1 to 8 characters
|a tag of 1 to 8 characters
CASES

# Taken: the host's address is the address or tag as kept.
while IFS='|' read -r given kept; do
  printf 'expect-item "&&private_PM&&Address" "%s"\n' "$kept" >"$work/address.vhs"
  out=$("$host" --offscreen --registry "$registry" --db "$work/a.sqlite" --out "$work" --address "$given" \
    --script "$work/address.vhs" 2>&1)
  [ $? -eq 0 ] || fail "--address \"$given\" was not taken as \"$kept\": $out"
done <<'CASES'
63|63
+5|5
&H10|16
ft-101|FT-101
CASES

# A Wayland display nobody serves, and no X display: the host says so in one line.
wayland_cases=()
[ "$windows" = windows ] && wayland_cases=(wayland-gone "$work/no-socket")
for wayland in "${wayland_cases[@]}"; do
  out=$(env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$wayland" XDG_RUNTIME_DIR="$work" "$host" \
    --registry "$registry" --db "$work/w.sqlite" 2>&1)
  rc=$?
  [ $rc -eq 2 ] && [ "$out" = "velumor-host: no display: use --offscreen or --script" ] ||
    fail "WAYLAND_DISPLAY=$wayland nobody serves: status $rc, said: $out"
done
[ $failed -eq 0 ] && echo "PASSED"
exit $failed
