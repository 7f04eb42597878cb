#!/usr/bin/env bash
# Benchmarks on generated archives of 10,000 and 100,000 records, beside a plain
# read of the archive file and SQLite over the same records; prints a table.
# The "Window:" rows drive the windows themselves offscreen: from the button
# to the first painted list, and the export from its button to the renamed file.
#   bash scripts/bench.sh            10,000 and 100,000 records
#   bash scripts/bench.sh --big      1,000,000 as well (about 2 GB on disk)
# Further arguments go to the benchmark program (e.g. --ripetizioni 9, or
# --misure finestra_tutte,finestra_riepilogo,finestra_esporta for some rows).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BENCH_BUILD_DIR:-$root/build-bench}"
data="${VELMORA_BENCH_DATA_DIR:-$build/bench-data}"

sizes="10000,100000"
args=()
for a in "$@"; do
  if [ "$a" = "--big" ]; then sizes="10000,100000,1000000"; else args+=("$a"); fi
done

packages=(cmake make g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev libsqlite3-dev libcups2-dev libxlsxwriter-dev libzip-dev libqrencode-dev zip gzip qt6-charts-dev libqt6opengl6-dev)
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

cmake -S "$root" -B "$build" -DVELMORA_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target velmora_bench
mkdir -p "$data"
"$build/bench/velmora_bench" --cartella "$data" --dimensioni "$sizes" "${args[@]+"${args[@]}"}"
