#!/usr/bin/env bash
# Benchmarks on generated archives of 10,000 and 100,000 records, beside a plain
# read of the archive file and SQLite over the same records; prints a table.
# The "Window:" rows drive the windows themselves offscreen: from the button
# to the first painted list, and the export from its button to the renamed file.
# The "Display:" rows start the real program on Xvfb (bench/display.sh) and
# time each step from its key to the screen settled, at 100,000 records
# (with --big 1,000,000 as well); --senza-display leaves them out,
# --solo-display prints them alone.
#   bash scripts/bench.sh            10,000 and 100,000 records
#   bash scripts/bench.sh --big      1,000,000 as well (about 2 GB on disk)
# Further arguments go to the benchmark program (e.g. --ripetizioni 9, or
# --misure finestra_tutte,finestra_riepilogo,finestra_esporta for some rows).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BENCH_BUILD_DIR:-$root/build-bench}"
data="${VELMORA_BENCH_DATA_DIR:-$build/bench-data}"

sizes="10000,100000"
display_sizes="100000"
display=1
only_display=0
args=()
for a in "$@"; do
  case "$a" in
    --big) sizes="10000,100000,1000000"; display_sizes="100000,1000000" ;;
    --senza-display) display=0 ;;
    --solo-display) only_display=1 ;;
    *) args+=("$a") ;;
  esac
done

packages=(cmake make g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev libsqlite3-dev libcups2-dev libxlsxwriter-dev libzip-dev libqrencode-dev zip gzip qt6-charts-dev libqt6opengl6-dev
          postgresql libpq-dev
          xvfb xauth xdotool imagemagick)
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
cmake --build "$build" -j"$(nproc)" --target velmora_bench velmora velmora_display velmora_password_file
mkdir -p "$data"
if [ "$only_display" = 1 ]; then
  # Only the archives, for the display rows (a cheap measurement makes them).
  "$build/bench/velmora_bench" --cartella "$data" --dimensioni "$display_sizes" --misure file --ripetizioni 1 >/dev/null
else
  "$build/bench/velmora_bench" --cartella "$data" --dimensioni "$sizes" "${args[@]+"${args[@]}"}"
fi

# The display rows: the real program on Xvfb, from the key to the screen
# settled, with the program's peak resident memory so far in the session.
[ "$display" = 1 ] || exit 0
echo
echo "Display (the program on Xvfb, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-42s | %10s | %10s | %9s\n' "Operation" "records" "time" "peak"
# What the program holds after each step (its own memory, mapped files, memory
# shared with the X server) goes to display-memoria.log beside the build.
bash "$root/bench/display.sh" "$build" "$data" "$display_sizes" \
  2> >(tee "$build/display-memoria.log" | grep -v '^memoria' >&2) | awk '
  BEGIN {
    t["apertura_prima"] = "Display: first opening (with its backup)"
    t["apertura"] = "Display: opening, expiring notice"
    t["riepilogo"] = "Display: unpaid summary"
    t["ricerca_tutte"] = "Display: search, every line"
    t["esporta_xls"] = "Display: export, .xls"
    t["esporta_xlsx"] = "Display: export, .xlsx"
    t["picco_sessione"] = "Display: whole session"
  }
  $1 == "display" {
    ms = ($2 == "picco_sessione") ? "" : sprintf("%d ms", $4)
    printf "%-42s | %10s | %10s | %6.1f MB\n", t[$2], $3, ms, $5 / 1024
  }'
