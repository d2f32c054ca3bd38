#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, own build folder build-fuzz) and runs
# each for the given number of seconds (default 60), one after the other on
# one core, starting from its committed seed corpus and dictionary. New
# inputs go to build-fuzz/runs/<target>/corpus, so longer runs pick up where
# the last one stopped; a finding stops the script with the crashing input
# written to build-fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(fuzz_gpx_loader fuzz_gpx_parallel_loader fuzz_gpx_text_skipper fuzz_gpx_input_filter fuzz_settings fuzz_pages fuzz_waypoints fuzz_gps_device
  fuzz_zip_input)

# KESTRAVA_WERROR=ON (as scripts/test.sh sets it) makes clang's warnings in
# our code errors.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_FUZZ=ON \
  -DKESTRAVA_GUI=OFF -DKESTRAVA_BENCH=OFF -DKESTRAVA_WERROR="${KESTRAVA_WERROR:-OFF}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

for target in "${targets[@]}"; do
  run="build-fuzz/runs/$target"
  mkdir -p "$run/corpus"
  echo "== $target: ${seconds} s"
  # Inputs are kept below 64 KB: large enough for several caches with logs,
  # small enough that each run stays fast.
  if ! (cd "$run" && "../../fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -dict="../../../fuzz/dict/$target.dict" \
        corpus "../../../fuzz/corpus/$target" >"$target.log" 2>&1); then
    tail -n 60 "$run/$target.log"
    echo "$target found a fault; the input is in $run/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$run/$target.log" | tail -n 1
done
