#!/usr/bin/env bash
# Runs every fuzz target (or those named) for a set time with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [-t SECONDS] [-m] [TARGET...]
#     -t SECONDS  time per target (default 60)
#     -m          afterwards, merge the inputs that found new paths into the
#                 committed corpus fuzz/corpus/<target> (review before committing)
#     TARGET      decimal4, text_codec, ... (default: all in fuzz/CMakeLists.txt)
#
# Needs Debian's clang and libclang-rt-14-dev (not part of scripts/setup.sh:
# the test suite replays the corpus with the ordinary compiler). Builds into
# build-fuzz/; the working corpus grows in build-fuzz/corpus/<target>, and a
# crashing input is written to build-fuzz/artifacts/<target>-crash-… . Exits
# non-zero when any target crashed or broke one of its checks.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
merge=0
while getopts "t:m" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    m) merge=1 ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (apt install clang libclang-rt-14-dev)"; exit 2; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^mazurel_fuzz_target(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
fi

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMAZUREL_FUZZ=ON -DWITH_TESTS=OFF -DWITH_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts"
failed=()
summary=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work" "fuzz/corpus/$t"
  log="$build/fuzz-$t.log"
  echo "== $t: ${seconds}s"
  if "$build/bin/fuzz_$t" "$work" "fuzz/corpus/$t" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed+=("$t")
    grep -E "ERROR|fuzz check failed|runtime error|Test unit written" "$log" | head -5 || true
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  summary+=("$(printf '%-16s %-7s runs %-10s edges %s' "$t" "$status" "${runs:-?}" "${cov:-?}")")
  if [ $merge -eq 1 ] && [ "$status" = ok ]; then
    "$build/bin/fuzz_$t" -merge=1 "fuzz/corpus/$t" "$work" -max_len=4096 >>"$log" 2>&1
  fi
done

echo
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "crashed: ${failed[*]} (inputs in $build/artifacts/, logs in $build/fuzz-*.log)"
  exit 1
fi
