#!/usr/bin/env bash
# Builds the variant-decoder fuzzer with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# (or $TALLYVAN_FUZZ_BUILD_DIR) and runs it for a bounded time.
#   scripts/fuzz.sh [SECONDS]      default 30
# Exits non-zero when the fuzzer finds a crash, a leak or a failed check; the input that
# did it is left in build-fuzz/fuzz-artifacts/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${TALLYVAN_FUZZ_BUILD_DIR:-$top/build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ not found" >&2
  exit 1
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALLYVAN_FUZZ=ON \
  -DTALLYVAN_BUILD_TESTS=OFF -DTALLYVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_variant_cbor fuzz_variant_seeds
corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
"$build/fuzz/fuzz_variant_seeds" "$corpus"
echo "fuzzing the variant decoder for ${seconds}s"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/fuzz_variant_cbor" -max_total_time="$seconds" -max_len=8192 \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus"
