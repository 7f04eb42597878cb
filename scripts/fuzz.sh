#!/usr/bin/env bash
# Fuzzes the readers of outside files with libFuzzer: the record decoder, the
# settings-file reader, the password unscrambler and the picture loaders.
#   scripts/fuzz.sh [seconds per harness, default 60]
# Installs clang if missing, builds build-fuzz with clang and
# -fsanitize=fuzzer,address,undefined, runs each harness for the given time
# from its seed corpus (fuzz/corpus/<name>, grown in build-fuzz/corpus/<name>)
# and stops with an error when one finds a crash; the input that crashed is
# left in build-fuzz/crashes/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"

packages=(clang libclang-rt-14-dev cmake pkg-config qt6-base-dev qt6-svg-dev libgl-dev libcups2-dev libxlsxwriter-dev libzip-dev libqrencode-dev qt6-charts-dev libqt6opengl6-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

harnesses=(scheda ini password picture)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
mkdir -p "$build/crashes"
failed=()
for name in "${harnesses[@]}"; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "== fuzz_$name for ${seconds}s"
  if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/${name}-" "$corpus" "${seeds[@]}" \
       2>"$build/fuzz_$name.log"; then
    tail -n 60 "$build/fuzz_$name.log"
    failed+=("$name")
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov:' "$build/fuzz_$name.log" | tail -n 3
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashes found by: ${failed[*]} (inputs in $build/crashes)"
  exit 1
fi
echo "No crash found."
