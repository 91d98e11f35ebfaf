#!/usr/bin/env bash
# The main job: installs what is missing, builds what the host needs and runs it with a
# simulated RQ4400 and the main view (scripts/run_session.sh: real windows where a display can
# be opened, else the demonstration session headless). Says what it does as it goes. Only the
# host, the component and velumor-regsvr are built (scripts/test.sh builds everything); a build
# folder configured before is not configured again, so a later start with nothing changed goes
# straight to the host.
#   scripts/run.sh [--dry-run] [velumor-host options]      (run.sh --help lists them)
# --dry-run says what it would do, and installs, builds and runs nothing.
# VELUMOR_BUILD_DIR names another build folder than build/default (configured by the default
# preset's settings); VELUMOR_JOBS the build's job count (else one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELUMOR_BUILD_DIR:-build/default}
dry=
args=()
for a in "$@"; do
  if [ "$a" = --dry-run ]; then dry=1; else args+=("$a"); fi
done
say() { echo "run.sh: $*"; }
# step WHAT COMMAND...: says what runs, and runs it unless this is a dry run.
step() {
  local what=$1
  shift
  if [ -n "$dry" ]; then
    say "would run: $* ($what)"
  else
    say "$what"
    "$@"
  fi
}

# The options first: a mistyped one is told before a build, not after it.
bash scripts/run_session.sh "$build" --check "${args[@]}"
for a in "${args[@]}"; do
  case $a in -h | --help) exit 0 ;; esac
done

step "checking the packages the build needs" bash scripts/setup.sh
# The build tool configures again by itself when a CMakeLists.txt changed; done here only once.
# Its report is shown where it fails.
configure=(cmake --preset default)
[ "$build" = build/default ] || configure+=(-B "$build")
if [ -f "$build/CMakeCache.txt" ]; then
  [ -z "$dry" ] || say "would not configure: $build is configured already"
elif [ -n "$dry" ]; then
  say "would run: ${configure[*]} (configuring the build in $build)"
else
  say "configuring the build in $build (once; this takes a minute at most)"
  if ! report=$("${configure[@]}" 2>&1); then
    echo "$report"
    say "configuring failed"
    exit 1
  fi
fi

# velumor-host brings the component and velumor-regsvr with it. One target keeps make's
# up-to-date check short; its progress lines are cut to the percentage and the file.
jobs=${VELUMOR_JOBS:-$(nproc 2>/dev/null || echo 2)}
progress() {
  sed -u -E -e '/^\[ *[0-9]+%\] Built target/d' -e '/^g?make(\[[0-9]+\])?: (Entering|Leaving) directory/d' \
    -e 's#^(\[ *[0-9]+%\]) (Building|Linking) [A-Z+]+ [a-z ]*object ([^ ]*/)?CMakeFiles/[^/]+\.dir/(.*)\.o$#\1 \3\4#' \
    -e 's#^(\[ *[0-9]+%\]) Linking [A-Z+]+ (executable|shared library|static library) (.*)#\1 linking \3#'
}
if [ -n "$dry" ]; then
  say "would build velumor-host with the component and velumor-regsvr: cmake --build $build --target velumor-host -j $jobs"
else
  say "building velumor-host with the component and velumor-regsvr in $build ($jobs jobs; a first build takes several minutes)"
  if ! cmake --build "$build" --target velumor-host -j "$jobs" 2>&1 | progress; then
    say "the build failed; what the compiler said is above"
    exit 1
  fi
fi

if [ -n "$dry" ]; then
  exec bash scripts/run_session.sh "$build" --dry-run "${args[@]}"
fi
exec bash scripts/run_session.sh "$build" "${args[@]}"
