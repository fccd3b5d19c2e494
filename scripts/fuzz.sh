#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/ (or
# $TALLYVAN_FUZZ_BUILD_DIR) and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default 30 seconds each, every target
# TALLYVAN_FUZZ_PARALLEL=N runs up to N targets at once (default 1); TALLYVAN_FUZZ_SEED=S
# fixes libFuzzer's random seed (default 0: a new one each run).  Each target's corpus
# grows in build-fuzz/fuzz-corpus/TARGET, its output goes to build-fuzz/fuzz-logs/TARGET.log,
# and the inputs that once found a fault (fuzz/regressions/TARGET) are run every time.
# Exits non-zero when a target finds a crash, a leak, a hang or a failed check; the input
# that did it is left in build-fuzz/fuzz-artifacts/TARGET/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=${TALLYVAN_FUZZ_BUILD_DIR:-$top/build-fuzz}
parallel=${TALLYVAN_FUZZ_PARALLEL:-1}
seed=${TALLYVAN_FUZZ_SEED:-0}
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ not found" >&2
  exit 1
fi

# Target and the longest input it is given.
declare -A maxlen=(
  [variant_cbor]=8192 [rpc_frame]=65536 [rpc_message]=16384 [records]=16384
  [datapacket_xml]=16384 [datapacket_binary]=16384 [report_template]=65536
  [xls_reader]=131072 [xls_roundtrip]=4096 [cols]=8192 [ini]=8192
)
# Seconds one input may take; libfreexl itself needs 15-20 s on some small workbooks that
# declare a sheet of the largest size (the program's reader gives it 120 s in its child).
declare -A timeout=([xls_reader]=60)
all=(variant_cbor rpc_frame rpc_message records datapacket_xml datapacket_binary
  report_template xls_reader xls_roundtrip cols ini)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -n "${maxlen[$t]:-}" ] || { echo "fuzz.sh: no target $t (have: ${all[*]})" >&2; exit 2; }
done

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTALLYVAN_FUZZ=ON \
  -DTALLYVAN_BUILD_TESTS=OFF -DTALLYVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${TALLYVAN_FUZZ_BUILD_JOBS:-6}" --target \
  fuzz_variant_seeds fuzz_seeds $(printf 'fuzz_%s ' "${targets[@]}")

corpus=$build/fuzz-corpus
logs=$build/fuzz-logs
mkdir -p "$corpus/variant_cbor" "$logs"
"$build/fuzz/fuzz_variant_seeds" "$corpus/variant_cbor"
"$build/fuzz/fuzz_seeds" "$corpus"

run() {
  local t=$1 artifacts=$build/fuzz-artifacts/$1 dirs=("$corpus/$1")
  mkdir -p "$artifacts"
  [ -d "$top/fuzz/regressions/$t" ] && dirs+=("$top/fuzz/regressions/$t")
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="${maxlen[$t]}" -seed="$seed" \
    -rss_limit_mb=2048 -timeout="${timeout[$t]:-10}" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${dirs[@]}" >"$logs/$t.log" 2>&1
}

echo "fuzzing ${targets[*]} for ${seconds}s each"
failed=()
pids=()
names=()
wait_one() {
  local i=$1
  if wait "${pids[$i]}"; then
    echo "  ${names[$i]}: $(grep -m1 -E '^Done [0-9]+ runs' "$logs/${names[$i]}.log" || echo ran)"
  else
    echo "  ${names[$i]}: FAILED (log: $logs/${names[$i]}.log)"
    failed+=("${names[$i]}")
  fi
}
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait_one 0
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait_one "$i"
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "== $t"
    tail -40 "$logs/$t.log"
  done
  exit 1
fi
