# Driving the program on a virtual X display with the keyboard, for the
# scripts that run the installed program (sourced, not run).
#
# The sourcing script defines fail MESSAGE (ends the run); it sets app_pid
# to the running program (empty when none), step_timeout to the seconds a
# step may take and shots to a folder for a screenshot of every step (empty:
# none).

# Runs "$@" until it succeeds, for at most $1 seconds; fails with $2.
poll() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      fail "the program ended while waiting for: $what"
    fi
    [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for: $what"
    sleep 0.1
  done
}

# Visible top-level windows whose title matches the regular expression $1.
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Sets $win to a visible window titled like $1 that is not one of the ids in
# $2 (a space-separated list of windows already seen with that title).
win=""
find_new() {
  local id
  for id in $(visible "$1"); do
    case " ${2:-} " in *" $id "*) continue ;; esac
    win=$id
    return 0
  done
  return 1
}
wait_window() {
  win=""
  poll "$step_timeout" "window '$1'" find_new "$1" "${2:-}"
}
is_gone() { ! visible "$1" | grep -qx "$2"; }
wait_gone() { poll "$step_timeout" "window '$1' to close" is_gone "$1" "$2"; }

# Gives the keyboard to window $1. There is no window manager: when a dialog
# closes, the X server hands the focus to the root, so every step that types
# first hands it to its window.
focus() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || fail "cannot give the keyboard to window $1"
}
keys() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 25 -- "$1"; }

# Answers the message box titled $1 (Attenzione, Informazione, Conferma,
# Errore) with the key $2; $3 lists boxes of the same title already seen.
answer_box() {
  wait_window "^$1\$" "${3:-}"
  local box=$win
  shot "box-$1"
  focus "$box"
  keys "$2"
  wait_gone "^$1\$" "$box"
  last_box=$box
}

# Starts Xvfb at 1366x768 on the first free display from $1 to $2, with its
# own authority file $3 and log $4; sets xvfb_pid and exports DISPLAY and
# XAUTHORITY. Fails when none starts.
start_xvfb() {
  local first=$1 last=$2 n cookie
  export XAUTHORITY="$3"
  touch "$XAUTHORITY"
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  xvfb_pid=""
  for n in $(seq "$first" "$last"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    xauth -q -f "$XAUTHORITY" add ":$n" MIT-MAGIC-COOKIE-1 "$cookie"
    Xvfb ":$n" -screen 0 1366x768x24 -auth "$XAUTHORITY" -nolisten tcp -noreset >"$4" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  fail "no X display could be started (see $4)"
}

# Keeps a screenshot of the whole display as NAME in $shots, numbered in order.
shot_number=0
shot() {
  [ -n "${shots:-}" ] || return 0
  mkdir -p "$shots"
  shot_number=$((shot_number + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$shots" "$shot_number" "$1")" 2>/dev/null || true
}

file_size() { stat -c %s "$1" 2>/dev/null || echo missing; }
size_is() { [ "$(file_size "$1")" = "$2" ]; }

# Picks today's date in the date field of the workstation $ws that has the
# focus, and gives the keyboard back to the workstation.
pick_today() {
  keys d
  wait_window '^ Importazione data$'
  local picker=$win
  focus "$picker"
  shot date-picker
  keys Return
  wait_gone '^ Importazione data$' "$picker"
  focus "$ws"
}
