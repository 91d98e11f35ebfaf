#!/usr/bin/env bash
# Sets up, builds and runs every test: once plainly, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
# A runtime folder of its own, private as the toolkit wants it: the one the environment names
# belongs to the desktop session and is not this script's to change.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
# As many jobs as the machine has processors (VELUMOR_JOBS says otherwise).
jobs=${VELUMOR_JOBS:-$(nproc)}
for preset in ${VELUMOR_PRESETS:-default asan}; do
  echo "== $preset: configure and build ($jobs jobs)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$jobs" -- --no-print-directory 2>&1 |
    grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)' || true
  cmake --build --preset "$preset" --parallel "$jobs" >/dev/null  # fails the script when the build failed
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
done
