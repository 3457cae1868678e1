#!/usr/bin/env bash
# A short, bounded fuzzing run of each file reader under the address and undefined-behaviour
# sanitizers: configures and builds the `fuzz` preset (clang++, libFuzzer) in build/fuzz,
# writes a seed corpus from the synthetic sample files into build/fuzz/corpus, and runs
# every target for FUZZ_SECONDS seconds (default 15) or FUZZ_RUNS inputs, whichever ends
# first. Exits non-zero when a build fails or any target finds a crash; the input that
# caused it is kept in build/fuzz/artifacts. A summary goes to build/test-logs/fuzz-summary.txt.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-15}
runs=${FUZZ_RUNS:-2000000}
logs=$root/build/test-logs
summary=$logs/fuzz-summary.txt
targets=(fuzz_save_image fuzz_slot_list fuzz_cg_flags fuzz_manifest)
mkdir -p "$logs"

if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ is not installed (scripts/install-deps.sh all installs it)" >&2
  echo "not run: clang++ missing" >"$summary"
  exit 1
fi

echo "--- configuring and building the fuzz targets in $build"
if ! cmake --preset fuzz -B "$build" >"$logs/configure-fuzz.log" 2>&1; then
  cat "$logs/configure-fuzz.log"
  echo "not run: configuring failed" >"$summary"
  exit 1
fi
if ! cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" fuzz_seeds \
    >"$logs/build-fuzz.log" 2>&1; then
  tail -n 60 "$logs/build-fuzz.log"
  echo "not run: building failed" >"$summary"
  exit 1
fi

corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
"$build/fuzz/fuzz_seeds" "$corpus" || { echo "not run: writing the seeds failed" >"$summary"; exit 1; }

: >"$summary"
failed=0
for target in "${targets[@]}"; do
  echo "--- $target: up to ${seconds}s or $runs inputs"
  found=$corpus/$target-found   # what the fuzzer adds; the seeds stay as written
  mkdir -p "$found"
  log=$logs/$target.log
  "$build/fuzz/$target" "$found" "$corpus/$target" \
    -max_total_time="$seconds" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  executed=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
  if [ "$rc" -eq 0 ]; then
    line="$target: ok, ${executed:-?} inputs, no crash"
  else
    failed=1
    line="$target: FAILED (exit $rc), see $log and $artifacts"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 20
  fi
  echo "$line"
  echo "$line" >>"$summary"
done
exit "$failed"
