#!/usr/bin/env bash
# Builds Velmora with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs the whole test suite with it; any report fails the run.
#   scripts/sanitize.sh
# Leak checking is off: Qt keeps allocations alive until the process ends
# (plugin factories, fontconfig, static caches, the offscreen platform), and
# LeakSanitizer reports them at exit though nothing leaks while the program
# runs. Memory errors and undefined behaviour are still checked and stop the
# test at the first report.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_ASAN_BUILD_DIR:-$root/build-asan}"

# -O1 -g1 instead of RelWithDebInfo's -O2 -g: far less to compile and link,
# and the reports still name the function, file and line of every frame.
# Only the test programs and their helpers are built: the tests run neither
# the program itself nor the tools nor the guide.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j"$(nproc)" --target velmora_test_programs

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# A report makes the test abort, so ctest counts it as failed; the log is
# searched as well so that a report in a helper child process is not missed.
log="$build/sanitize.log"
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log" || status=$?
if grep -qE "ERROR: AddressSanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer" "$log"; then
  echo "Sanitizer reports found (see $log)."
  exit 1
fi
exit "$status"
