#!/usr/bin/env bash
# Runs every libFuzzer target (or the ones named) for SECONDS each under ASan+UBSan, side by side
# in the background, then prints one line per target from its log: executions, seconds,
# executions a second, corpus size and findings.
#
#   scripts/fuzz.sh SECONDS [TARGET...]      e.g. scripts/fuzz.sh 600, scripts/fuzz.sh 60 story
#
# FUZZ_JOBS sets how many targets run at once (default: half the cores). Each target starts from
# its checked-in seeds (fuzz/corpus/TARGET) and grows a working corpus of its own in
# build-fuzz/fuzz-run/corpus/TARGET, so the seeds stay as they are; a finding (crash, leak,
# timeout, out of memory) is written to build-fuzz/fuzz-run/findings/TARGET/. Turn a finding into
# a regression test first, then fix it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
jobs=${FUZZ_JOBS:-$(($(nproc) / 2))}
((jobs > 0)) || jobs=1

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

if (($# == 0)); then
  set -- $(cd fuzz && ls ./*.cpp | sed 's|^\./||; s|\.cpp$||')
fi
run=build-fuzz/fuzz-run
mkdir -p "$run"

# Options of one target beyond the common ones.
extra_options() {
  case $1 in
    # The interpreter keeps one game scene for the whole run, whose caches and objects change with
    # every input, so a leak check would run after nearly every input; leaks are the test suite's
    # ASan run's to find. Inputs beyond 1 KiB add lines to skip, not new code. Hit counts reward
    # inputs that pass the same lines again and again, so the corpus fills with slow cycles of
    # jumps unless each input's share of the mutations is scaled by its time.
    interpreter) echo "-max_len=1024 -detect_leaks=0 -entropic=1 -entropic_scale_per_exec_time=1" ;;
    story) echo "-max_len=4096" ;;
  esac
}

# ASan options of one target beyond the defaults.
asan_options() {
  case $1 in
    # Every input allocates a few thousand strings: with the default 256 MB quarantine and
    # 30-frame allocation stacks the process grows to 600 MB and spends its time unwinding and
    # missing caches. 16 MB still holds many inputs' worth of freed blocks for use-after-free
    # checks, and 5 frames name the allocating function.
    interpreter) echo "quarantine_size_mb=16:malloc_context_size=5" ;;
  esac
}

fuzz_one() {
  local target=$1
  local corpus=$run/corpus/$target findings=$run/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  local dict=()
  [[ -f fuzz/$target.dict ]] && dict=(-dict="fuzz/$target.dict")
  # shellcheck disable=SC2046
  ASAN_OPTIONS=$(asan_options "$target") UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    build-fuzz/bin/fuzz_"$target" "$corpus" "${dict[@]}" $(extra_options "$target") \
    -max_total_time="$seconds" -timeout=25 -print_final_stats=1 -close_fd_mask=2 \
    -artifact_prefix="$findings/" >"$run/$target.log" 2>&1 || true
}

echo "fuzzing $# targets for $seconds s each, $jobs at a time; logs in $run/"
for target in "$@"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  fuzz_one "$target" &
done
wait

stat() { sed -n "s/^stat::$1: *//p" "$run/$2.log" | tail -1; }
printf '%-12s %12s %8s %9s %8s %9s\n' target executions seconds "exec/s" corpus findings
status=0
for target in "$@"; do
  runs=$(stat number_of_executed_units "$target")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$run/$target.log" | tail -1)
  corpus=$(find "$run/corpus/$target" -type f | wc -l)
  found=$(find "$run/findings/$target" -type f | wc -l)
  rate=$(( ${runs:-0} / ( ${took:-0} > 0 ? ${took:-1} : 1 ) ))
  printf '%-12s %12s %8s %9s %8s %9s\n' "$target" "${runs:-?}" "${took:-?}" "$rate" "$corpus" "$found"
  ((found == 0)) || status=1
done
exit $status
