#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${TALLYVAN_BUILD_DIR:-$top/build}
# A short run of every fuzz target where clang is there (TALLYVAN_FUZZ_SECONDS each, 8 by
# default, up to TALLYVAN_FUZZ_PARALLEL at once, a fixed seed so that a run can be repeated);
# a crash or a failed check fails the run.
if command -v clang++ >/dev/null; then
  fuzzlog="$build/fuzz.log"
  if ! TALLYVAN_FUZZ_PARALLEL=${TALLYVAN_FUZZ_PARALLEL:-4} \
      TALLYVAN_FUZZ_SEED=${TALLYVAN_FUZZ_SEED:-1} \
      "$top/scripts/fuzz.sh" "${TALLYVAN_FUZZ_SECONDS:-8}" > "$fuzzlog" 2>&1; then
    tail -80 "$fuzzlog"
    echo "A fuzz target failed (log: $fuzzlog)."
    exit 1
  fi
  grep -E '^  [a-z_]+: ' "$fuzzlog" | sed 's/^  /Fuzzer /'
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
