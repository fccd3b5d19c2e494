#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${TALLYVAN_BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
# A short run of the decoder fuzzer where clang is there; a crash fails the run.
if command -v clang++ >/dev/null; then
  "$top/scripts/fuzz.sh" "${TALLYVAN_FUZZ_SECONDS:-20}"
fi
