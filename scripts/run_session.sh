#!/usr/bin/env bash
# The session part of scripts/run.sh, on a build that is there already, from the source tree:
#   scripts/run_session.sh BUILD_DIR [--check | --dry-run] [velumor-host options]
# Registers the component, then opens the host in real windows where a display can be opened;
# otherwise it runs the demonstration session headless, in German and in English, and tells
# where each went. With --script FILE the host runs that script headless, display or not.
# Every option is handed on to the host or refused, before anything runs: headless, the
# options of real windows (--view, --quit-after) are refused with the reason there are none.
#   --check    checks the options (and, headless, that they fit) and does nothing else
#   --dry-run  says what it would run instead of running it
set -euo pipefail
build=$1
shift
bin=$build/bin
mode=run
case ${1:-} in
  --check | --dry-run)
    mode=${1#--}
    shift
    ;;
esac

usage() {
  cat <<'EOF'
usage: scripts/run.sh [--dry-run] [velumor-host options]
  Builds what the host needs and opens it in real windows with a simulated RQ4400; where no
  display can be opened it runs the demonstration session headless instead.
  --dry-run  says what it would do, and builds and runs nothing
velumor-host options handed on:
  --lang de|en  --db FILE  --device FILE  --registry FILE  --address N  --offscreen
  --script FILE (runs that script headless)  --out DIR (where a headless session writes)
  --view PROGID, --quit-after MS (real windows only)
EOF
}
refuse() {
  echo "run.sh: $*" >&2
  exit 2
}

# The host's options, sorted by where they go. `handed` reaches every host this runs; the
# language, the database and the output folder differ between the ways it runs.
lang= script= out= registry= db= offscreen=
handed=() windows_only=()
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  a=${args[i]}
  case $a in
    -h | --help)
      usage
      exit 0
      ;;
    --offscreen)
      offscreen=1
      handed+=("$a")
      continue
      ;;
    --lang | --db | --device | --registry | --address | --script | --out | --view | --quit-after) ;;
    *) refuse "\"$a\" is no option of velumor-host (run.sh --help lists them)" ;;
  esac
  [ $((i + 1)) -lt ${#args[@]} ] || refuse "$a needs a value"
  v=${args[++i]}
  case $a in
    --lang) lang=$v ;;
    --db) db=$v ;;
    --script) script=$v ;;
    --out) out=$v ;;
    --registry) registry=$v ;;
    --view | --quit-after) windows_only+=("$a" "$v") ;;
  esac
  case $a in
    --lang | --db | --script | --out | --view | --quit-after) ;;
    *) handed+=("$a" "$v") ;;
  esac
done
languages="de (German), en (English)"
case $lang in
  "" | de | en) ;;
  *) refuse "--lang \"$lang\" is not a language of the host; it takes $languages" ;;
esac

# Whether a Wayland compositor listens where WAYLAND_DISPLAY says (a name in the runtime folder,
# or a path).
wayland_served() {
  local socket=${WAYLAND_DISPLAY:-}
  [ -n "$socket" ] || return 1
  if [ "${socket#/}" = "$socket" ]; then
    [ -n "${XDG_RUNTIME_DIR:-}" ] || return 1
    socket=$XDG_RUNTIME_DIR/$socket
  fi
  [ -S "$socket" ]
}
# Why no real windows can be opened; nothing when they can.
display_problem() {
  if wayland_served; then return 0; fi
  local wayland=
  [ -n "${WAYLAND_DISPLAY:-}" ] && wayland="no Wayland compositor serves $WAYLAND_DISPLAY and "
  if [ -z "${DISPLAY:-}" ]; then
    echo "${wayland}no display is set (DISPLAY is empty)"
    return 0
  fi
  # Only connecting tells whether the server is there and lets us in: xdpyinfo (x11-utils) asks
  # quickest, else the X library itself through python.
  local said=
  if command -v xdpyinfo >/dev/null; then
    timeout 10 xdpyinfo >/dev/null 2>&1
    case $? in
      0) ;;
      124) said="the display $DISPLAY did not answer" ;;
      *) said="the display $DISPLAY cannot be opened" ;;
    esac
  else
    said=$(timeout 10 python3 - <<'PY' || echo "the display $DISPLAY did not answer"
import ctypes, os, sys
try:
    x = ctypes.CDLL("libX11.so.6")
except OSError:
    sys.exit(0)  # no way to ask here: the host will tell
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
d = x.XOpenDisplay(None)
if not d:
    print("the display %s cannot be opened" % os.environ.get("DISPLAY", ""))
else:
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay(d)
PY
)
  fi
  [ -z "$said" ] || echo "$wayland$said"
}

# The display is asked once it matters: a check of the options asks only for those of windows.
problem=
if [ -z "$script" ] && { [ "$mode" != check ] || [ ${#windows_only[@]} -gt 0 ]; }; then
  problem=$(display_problem)
fi
if [ ${#windows_only[@]} -gt 0 ]; then
  [ -z "$script" ] || refuse "${windows_only[0]} is for real windows; a script (--script) opens its own views"
  [ -z "$problem" ] || refuse "${windows_only[0]} needs real windows, and there are none: $problem"
fi
[ "$mode" = check ] && exit 0

# run COMMAND...: runs it, or says it would.
run() {
  if [ "$mode" = dry-run ]; then
    echo "run.sh: would run: $*"
  else
    "$@"
  fi
}

export VELUMOR_REGISTRY="${registry:-${VELUMOR_REGISTRY:-$(cd "$build" 2>/dev/null && pwd || echo "$build")/registry.json}}"
if [ "$mode" = dry-run ]; then
  echo "run.sh: would register $bin/libvelumor.so in $VELUMOR_REGISTRY"
else
  "$bin/velumor-regsvr" "$bin/libvelumor.so" >/dev/null
fi

# What the user chose, for a host that runs as asked (a script, or real windows).
chosen=()
[ -z "$lang" ] || chosen+=(--lang "$lang")
[ -z "$db" ] || chosen+=(--db "$db")
[ -z "$out" ] || chosen+=(--out "$out")
if [ -n "$script" ]; then
  run "$bin/velumor-host" "${handed[@]}" "${chosen[@]}" --script "$script"
  exit
fi
if [ -z "$problem" ]; then
  if [ "$mode" = dry-run ]; then
    run "$bin/velumor-host" "${handed[@]}" "${chosen[@]}" "${windows_only[@]}"
    exit
  fi
  echo "run.sh: starting velumor-host"
  exec "$bin/velumor-host" "${handed[@]}" "${chosen[@]}" "${windows_only[@]}"
fi

echo "No real windows: $problem. Running the demonstration session headless instead."
echo "The session (apps/sessions/main_view.vhs) runs the main view against the simulated meter."
out=${out:-$build/session}
[ -n "$offscreen" ] || handed=(--offscreen "${handed[@]}")
for l in ${lang:-de en}; do
  name=German
  [ "$l" = en ] && name=English
  command=("$bin/velumor-host" "${handed[@]}" --lang "$l" --db "${db:-$build/session-$l.sqlite}"
    --script apps/sessions/main_view.vhs --out "$out/$l")
  if [ "$mode" = dry-run ]; then
    run "${command[@]}"
    continue
  fi
  rm -rf "${out:?}/$l"
  mkdir -p "$out"
  if ! "${command[@]}" >"$out/$l.log" 2>&1; then
    echo "The $name session failed; its output is in $out/$l.log:" >&2
    cat "$out/$l.log" >&2
    exit 1
  fi
  echo "$name: $out/$l (the session's output: $out/$l.log)"
  (cd "$out/$l" && find . -type f | sed 's|^\./||' | sort | sed 's/^/  /')
done
echo "For real windows, run it where a display can be opened (a desktop, or ssh -X), or start"
echo "an X server of your own: Xvfb :5 & DISPLAY=:5 bash scripts/run.sh"
