#!/usr/bin/env bash
# Installs what is missing, checks the format of the changed lines, builds
# everything (warnings are errors) and runs every test; then
# builds everything once more with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test there, the window's
# included; last, each fuzz target runs for a short while.
# KESTRAVA_SANITIZE_GUI=0 leaves the window out of the sanitizer run (a
# quicker check of the core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
# Our own code builds without a warning, under GCC here and clang in the
# fuzz build below.
export KESTRAVA_WERROR=ON
bash scripts/build.sh -DKESTRAVA_WERROR=ON
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j"$(nproc)")

# The test programs run under the sanitizers at build time too, when the
# build asks them for their list of tests.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
gui=ON
[ "${KESTRAVA_SANITIZE_GUI:-1}" = 0 ] && gui=OFF
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTRAVA_SANITIZE=ON -DKESTRAVA_BENCH=OFF \
  -DKESTRAVA_GUI="$gui" >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")

bash scripts/fuzz.sh 25
