#!/usr/bin/env bash
# The "Display:" rows: the real program on a real X server (Xvfb), driven by
# the keyboard, timed from the key that starts a step to the last change on
# the screen (the list's lines, the workstation with its notice, the box that
# ends an export), with the program's peak resident memory after the step.
#
#   bench/display.sh BUILD_DIR DATA_DIR SIZES        (e.g. build-bench bench-data 100000,1000000)
#
# Each size is one session of the program: open the archive (its opening
# backup and the expiring notice included), close it and open it again until
# no backup is due (the usual opening), the unpaid summary, the search
# with every line, export to .xls, export to .xlsx. The archives are the
# benchmark's own (Bench<N>.eur in DATA_DIR, made by velmora_bench).
# Prints one line per step: "display <step> <records> <ms> <peak kB>".
# DISPLAY_SHOTS=folder keeps a screenshot of the screen at the end of each step;
# DISPLAY_CHANGES=1 lists every change on the screen with its time.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "$1" && pwd)"
data="$(cd "$2" && pwd)"
IFS=, read -r -a sizes <<<"$3"
step_timeout=600

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xauth >/dev/null || need+=(xauth)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-display.XXXXXX")"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "display FAILED: $*" >&2
  [ -f "$work/velmora.log" ] && tail -20 "$work/velmora.log" >&2
  exit 1
}
. "$root/tests/support/xdriver.sh"

start_xvfb 150 199 "$work/Xauthority" "$work/xvfb.log"
xdotool mousemove 0 0
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# Times one step: the keys $2, until the screen has been still for $3 ms.
timed() {
  local step=$1 keys=$2 quiet=$3 out
  out=$("$build/bench/velmora_display" watch --keys "$keys" --quiet "$quiet" --pid "$app_pid" \
    ${DISPLAY_CHANGES:+--changes}) \
    || fail "step $step"
  local ms=${out#ms=}; ms=${ms%% *}
  local kb=${out##*hwm_kb=}
  # The kernel brings its peak up to date now and then only: the session's
  # is the highest seen.
  [ "$kb" -gt "$session_peak" ] && session_peak=$kb
  echo "display $step $n $ms $kb"
  echo "memoria $step $n ${out#* }" >&2
  if [ -n "${DISPLAY_SHOTS:-}" ]; then
    mkdir -p "$DISPLAY_SHOTS"
    import -window root "$DISPLAY_SHOTS/$n-$step.png" 2>/dev/null || true
  fi
}

for n in "${sizes[@]}"; do
  archive="$data/Bench$n.eur"
  [ -f "$archive" ] || fail "$archive is missing (velmora_bench makes it)"
  program="$work/Velmora-$n"
  session_peak=0
  mkdir -p "$program"
  cp "$build/velmora" "$program/velmora"
  cp "$build/unins000.dll" "$program/unins000.dll"
  # The program only reads it (and backs it up): a link spares copying 1 GB.
  ln "$archive" "$program/Mensa.eur" 2>/dev/null || cp "$archive" "$program/Mensa.eur"
  # A link changes the file's change time: an opening backup taken within
  # 2 s of it could not vouch for the archive at the next opening.
  sleep 2.5
  (
    cd "$program"
    # DISPLAY_WRAPPER="heaptrack -o FILE" runs the program under a tool.
    exec ${DISPLAY_WRAPPER:-} ./velmora
  ) >"$work/velmora.log" 2>&1 &
  app_pid=$!

  wait_window '^ Velmora - Autenticazione$'
  focus "$win"
  type_text "pasto"
  keys Return
  wait_window '^ Velmora$'
  start=$win
  focus "$start"
  keys Tab space                               # "Emissione buoni": the archive list
  wait_window '^ Velmora - Emissione Buoni$'
  list=$win
  # Three openings: the first takes the opening backup (none exists yet);
  # closing writes the archive's defaults file, so the second backs that up;
  # the third is every later one: the newest backup holds it all.
  for apertura in apertura_prima seconda apertura; do
    focus "$list"
    keys space                                 # its one line
    keys Tab Tab
    sleep 1
    # The workstation with the expiring notice (read from every record) in
    # its bottom line.
    if [ "$apertura" = seconda ]; then keys space; else timed "$apertura" "space" 3000; fi
    wait_window '^ Velmora - Emissione Buoni$' "$list"
    ws=$win
    [ "$apertura" = apertura ] && break
    sleep 1
    focus "$ws"
    keys ctrl+q                                # back to the start window
    wait_gone '^ Velmora - Emissione Buoni$' "$ws"
    focus "$start"
    # The start window keeps no focus to come back to: "Emissione buoni" by
    # the mouse (its place on a 1366x768 screen).
    xdotool mousemove 930 534 click 1
    wait_window '^ Velmora - Emissione Buoni$'
    list=$win
  done

  focus "$ws"
  timed riepilogo "ctrl+d" 2000
  summary=$(visible '^ Riepilogo buoni pasto non incassati$' | head -1)
  [ -n "$summary" ] || fail "the unpaid summary did not open"
  focus "$summary"; keys Escape
  wait_gone '^ Riepilogo buoni pasto non incassati$' "$summary"

  focus "$ws"
  keys ctrl+f
  wait_window '^ Trova buoni pasto in archivio$'
  trova=$win
  focus "$trova"
  sleep 1
  timed ricerca_tutte "shift+Tab space" 2000       # "Cerca" with no filter: every line
  focus "$trova"; keys Escape
  wait_gone '^ Trova buoni pasto in archivio$' "$trova"

  for formato in xls xlsx; do
    focus "$ws"
    keys ctrl+e
    wait_window '^ Esporta archivio buoni pasto in Excel$'
    expw=$win
    focus "$expw"
    sleep 1
    if [ "$formato" = xlsx ]; then
      keys Tab Tab Tab Down shift+Tab shift+Tab shift+Tab   # the format list: the second choice
    fi
    keys space                                 # the export picture
    wait_window '^Conferma$'
    box=$win
    focus "$box"
    sleep 0.5
    # From "yes, export now" to the box that says it is done.
    timed "esporta_$formato" "Return" 3000
    wait_window '^Conferma$' "$box"
    done_box=$win
    focus "$done_box"; keys Escape               # do not open the file
    wait_gone '^Conferma$' "$done_box"
    [ -s "$program/Buoni_Pasto.$formato" ] || fail "no Buoni_Pasto.$formato"
    focus "$expw"; keys Tab Tab space            # the exit door
    wait_gone '^ Esporta archivio buoni pasto in Excel$' "$expw"
  done
  last=$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status")
  [ "$last" -gt "$session_peak" ] && session_peak=$last
  echo "display picco_sessione $n 0 $session_peak"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  rm -rf "$program"
done
