#!/usr/bin/env bash
# The Windows build under Wine: cross-builds the program and the core tests
# with the toolchain in the cache (scripts/pack-windows.sh), runs the tests in
# a private Wine prefix (the server store's against a private PostgreSQL
# server on 127.0.0.1), checks the installer, then drives velmora.exe by the
# keyboard on a virtual X display.
#
#   tests/windows/run_wine.sh [--if-cached]
#
# --if-cached: without a built Windows toolchain in the cache, say so in one
# line and succeed (machines without the cache, such as CI, skip the Windows
# part); with it, every failure fails.
# WINE_SHOTS=folder keeps a screenshot of every step of the program's run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
pack="$root/scripts/pack-windows.sh"
build="${VELMORA_WINDOWS_BUILD_DIR:-$root/build-windows}"
step_timeout=30

log() { echo "wine: $*"; }

if ! prefix=$(bash "$pack" prefix 2>/dev/null); then
  if [ "${1:-}" = "--if-cached" ]; then
    echo "Windows tests not run: no Windows toolchain in the cache (bash scripts/pack-windows.sh builds it)"
    exit 0
  fi
  echo "wine FAILED: no Windows toolchain in the cache; run bash scripts/pack-windows.sh first" >&2
  exit 1
fi
pg_bin=/usr/lib/postgresql/15/bin
for tool in wine wineboot winepath Xvfb xdotool xclip unzip pdftotext pdffonts ssconvert psql \
            "$pg_bin/initdb" "$pg_bin/pg_ctl"; do
  command -v "$tool" >/dev/null || { echo "wine FAILED: $tool is missing (bash scripts/pack-windows.sh packages)" >&2; exit 1; }
done

bash "$pack" program
# The Linux build's print of a voucher, which the one printed under Wine is
# compared with.
host_build="${VELMORA_BUILD_DIR:-$root/build}"
[ -f "$host_build/CMakeCache.txt" ] || "$root/scripts/setup.sh"
cmake --build "$host_build" -j"${VELMORA_WINDOWS_JOBS:-2}" --target helper_voucher_pdf >/dev/null \
  || { echo "wine FAILED: the Linux build's voucher printer (helper_voucher_pdf) does not build" >&2; exit 1; }
voucher_pdf_helper="$host_build/tests/helper_voucher_pdf"
# The packing script's cache and ccache live under the real home.
real_home=$HOME

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-wine.XXXXXX")"
# No Mono or Gecko downloads, and no menu entries on the host for the links
# the installer makes.
mkdir -p "$work/home"
# Wine links its user folders (Desktop, Documents) to $HOME's: a home of its own.
export HOME="$work/home"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb_pid=""
app_pid=""
pg_dir=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$pg_dir" ] || { as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1 || true
                        rm -rf "$pg_dir"; }
  [ -z "${readonly_marked:-}" ] || chattr -i "$readonly_marked" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "wine FAILED: $*" >&2
  [ -z "${app_pid:-}" ] || [ ! -f "$work/velmora.log" ] || { echo "wine: the program's output:" >&2; cat "$work/velmora.log" >&2; }
  exit 1
}

# shellcheck source=../support/xdriver.sh
. "$root/tests/support/xdriver.sh"
# A display for the installer's and the program's windows.
start_xvfb 140 190 "$work/Xauthority" "$work/xvfb.log"
# Wine's first start fills the prefix (and notes that its 32-bit part is missing).
wineboot -i >/dev/null 2>&1 || true
# The system fonts a Windows PC has, in Wine's own versions (fonts-wine): Wine
# only finds them in the prefix's Fonts folder, and without Tahoma it draws
# message boxes and tables in the first font it finds, a serif.
wine_fonts=(/usr/share/wine/fonts/*.ttf)
[ -f "${wine_fonts[0]}" ] || fail "Wine's fonts are missing (bash scripts/pack-windows.sh packages installs fonts-wine)"
cp "${wine_fonts[@]}" "$WINEPREFIX/drive_c/windows/Fonts/"
# Qt's DLLs and the MinGW runtime are found through Wine's PATH (Qt finds its
# plugins beside its DLLs).
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(winepath -w "$prefix/bin");$(winepath -w "$runtime_dir");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
# Wine hands no QT_ variable of the host to Windows programs, so the one the
# tests need comes from the prefix's registry: without it, a Windows QtTest
# without a console writes its lines to the debugger, not to its output.
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f >/dev/null 2>&1 \
  || fail "cannot set the tests' environment in the Wine prefix"

# ---- A PostgreSQL server for the archive store on a server ------------------
# Debian's server of the host, private to this run: initialised into a
# temporary folder, run as the unprivileged user postgres (it refuses root),
# on a free port of 127.0.0.1, which Wine's programs reach as the Windows
# build's libpq.dll would a firm's server; stopped at the end.
as_pg_owner() {
  if [ "$(id -u)" = 0 ]; then
    local cmd; printf -v cmd '%q ' "$@"
    su postgres -s /bin/sh -c "$cmd"
  else
    "$@"
  fi
}
start_postgres() {
  pg_dir=$(mktemp -d /tmp/velmora-wine-pg.XXXXXX)
  [ "$(id -u)" != 0 ] || chown postgres: "$pg_dir"
  as_pg_owner "$pg_bin/initdb" -D "$pg_dir/data" -U velmora --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$pg_dir/initdb.log" 2>&1 || { cat "$pg_dir/initdb.log" >&2; return 1; }
  local attempt port
  for attempt in 1 2 3 4 5 6 7 8; do
    # A free port now; another test may take it before the server binds, so
    # the server that answers there must be this one (its data folder).
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -t 120 \
         -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1" start >/dev/null 2>&1; then
      postgres_connection="host=127.0.0.1 port=$port dbname=postgres user=velmora"
      [ "$(psql -XAtq "$postgres_connection" -c 'SHOW data_directory' 2>/dev/null)" = "$pg_dir/data" ] && return 0
      as_pg_owner "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
  done
  tail -20 "$pg_dir/log" >&2 2>/dev/null || true
  return 1
}
started=$SECONDS
start_postgres || fail "the private PostgreSQL server for the server store's test did not start"
log "PostgreSQL server of the run at $postgres_connection, started in $((SECONDS - started)) s"
# Wine hands the host's environment to the Windows tests.
export VELMORA_WINE_POSTGRES="$postgres_connection"

# ---- The core tests --------------------------------------------------------
failed=()
started=$SECONDS
tests=$(cd "$build/tests" && ls ./*_tst_*.exe | sed 's|^\./||' | sort)
[ -n "$tests" ] || fail "no tests were built in $build/tests"
for t in $tests; do
  # Each test in a folder of its own, as ctest runs them.
  mkdir -p "$work/run/$t"
  if (cd "$work/run/$t" && timeout 600 wine "$build/tests/$t" >"$work/run/$t.log" 2>&1); then
    # One line per suite the program runs (the archive contract runs on two stores).
    log "$t: $(grep -aEo 'Totals: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped' "$work/run/$t.log" | paste -sd ';' - || true)"
  else
    failed+=("$t")
    log "$t FAILED:"
    { grep -aE -A3 '^(FAIL!|QFATAL)' "$work/run/$t.log" || tail -20 "$work/run/$t.log"; } | head -40 | sed 's/^/    /'
  fi
done
log "core tests: $(( $(wc -w <<<"$tests") - ${#failed[@]} )) of $(wc -w <<<"$tests") passed in $((SECONDS - started)) s"
[ ${#failed[@]} -eq 0 ] || fail "tests failed under Wine: ${failed[*]}"

# ---- The program folder and its installer -----------------------------------
HOME=$real_home bash "$pack" dist
. "$here/check_installer.sh"

# ---- The program by the keyboard --------------------------------------------
. "$here/drive_program.sh"
. "$here/check_readonly_folder.sh"
log "PASSED in ${SECONDS}s"
