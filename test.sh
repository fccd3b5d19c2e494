#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${TALLYVAN_BUILD_DIR:-$top/build}
# A short run of the decoder fuzzer where clang is there; a crash fails the run.
if command -v clang++ >/dev/null; then
  fuzzlog="$build/fuzz.log"
  if ! "$top/scripts/fuzz.sh" "${TALLYVAN_FUZZ_SECONDS:-20}" > "$fuzzlog" 2>&1; then
    tail -60 "$fuzzlog"
    echo "The decoder fuzzer failed (log: $fuzzlog)."
    exit 1
  fi
  echo "Decoder fuzzer: $(grep -m1 -E '^Done [0-9]+ runs' "$fuzzlog" || echo 'ran')"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
