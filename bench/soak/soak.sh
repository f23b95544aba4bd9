#!/bin/sh
# Soak of moviehost-embedded, the whole program on a real X server driven through XTEST: presses of
# the host's four buttons and Submit-and-dismiss cycles, with the program's resident memory
# (VmRSS of /proc/PID/status) sampled at the start, along the way and at the end.
#
#     bench/soak/soak.sh [BUILD_DIR] [PRESSES] [SUBMITS]      (defaults: build 2000 300)
#
# The first sample is taken once the window shows and a short warm-up (every button, one Submit
# box) has let the program make what it makes once: fonts, glyph caches, the message box's
# class. The growth from there to the end is the figure; the target is under 1 MB (1024 kB).
# Without a DISPLAY it starts itself again under xvfb-run. Exits 1 when the target is missed,
# 2 when the program cannot be driven.
set -eu
build="$(cd "${1:-build}" && pwd)"
presses="${2:-2000}"
submits="${3:-300}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$presses" "$submits"
fi

program="$build/bin/moviehost-embedded"
[ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
for tool in xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

folder="$(mktemp -d)"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

cd "$folder"
"$program" 2>"$folder/stderr" &
pid=$!

main_title='Flash Sample :: Zarvelle'
box_title='moviehost-embedded'

# Waits (up to about 20 s) until a visible window of the program matches the title; prints its id.
wait_window() {
  tries=0
  while [ "$tries" -lt 200 ]; do
    # The name search also matches the window class (the program's name): keep exact titles.
    for id in $(xdotool search --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id")" = "$1" ]; then echo "$id"; return 0; fi
    done
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "no window matching $1" >&2
  return 1
}
wait_no_window() {
  tries=0
  while [ "$tries" -lt 200 ]; do
    found=
    for id in $(xdotool search --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null); do
      [ "$(xdotool getwindowname "$id")" = "$1" ] && found=1
    done
    [ -z "$found" ] && return 0
    sleep 0.05
    tries=$((tries + 1))
  done
  echo "window matching $1 stays" >&2
  return 1
}
rss_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
}

window=$(wait_window "$main_title") || exit 2
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y: the client area's screen origin
sleep 2 # the first frames

# Client coordinates: the button row, 533 + 24 + 12; each button's centre across.
row=$((Y + 569))
set -- $((X + 61)) $((X + 185)) $((X + 305)) $((X + 432))
button_x="$*"
# Submit's centre on the stage (150.15, 285.9) under "ShowAll" into the 860 by 531 player at 1, 1.
submit_x=$(awk -v x="$X" 'BEGIN { s = 531 / 400; printf "%d", x + 1 + (860 - 550 * s) / 2 + 150.15 * s }')
submit_y=$(awk -v y="$Y" 'BEGIN { s = 531 / 400; printf "%d", y + 1 + 285.9 * s }')

# Presses in batches of one xdotool run each: `count` presses cycling through the four buttons.
press_buttons() {
  count=$1
  done_count=0
  while [ "$done_count" -lt "$count" ]; do
    batch=""
    n=0
    while [ "$n" -lt 40 ] && [ "$done_count" -lt "$count" ]; do
      i=$((done_count % 4 + 1))
      bx=$(echo "$button_x" | cut -d' ' -f"$i")
      batch="$batch mousemove $bx $row click 1"
      n=$((n + 1))
      done_count=$((done_count + 1))
    done
    # shellcheck disable=SC2086
    xdotool $batch
    sleep 0.05
  done
}
submit_and_dismiss() {
  xdotool mousemove "$submit_x" "$submit_y" click 1
  box=$(wait_window "$box_title") || return 1
  xdotool windowfocus --sync "$box" key Return
  wait_no_window "$box_title"
}

started_kb=$(rss_kb)
press_buttons 8
submit_and_dismiss || exit 2
sleep 1
first_kb=$(rss_kb)
echo "resident at start: $started_kb kB; after the warm-up: $first_kb kB"

# Presses and Submit cycles interleaved in ten rounds, with a sample after each.
round=1
while [ "$round" -le 10 ]; do
  press_buttons $((presses / 10))
  s=0
  while [ "$s" -lt $((submits / 10)) ]; do
    submit_and_dismiss || exit 2
    s=$((s + 1))
  done
  printf "round %2d: %d presses, %d Submit cycles so far, resident %s kB\n" \
    "$round" $((presses / 10 * round)) $((submits / 10 * round)) "$(rss_kb)"
  round=$((round + 1))
done
sleep 1
last_kb=$(rss_kb)

awk -v a="$first_kb" -v b="$last_kb" -v p="$presses" -v s="$submits" 'BEGIN {
  growth = b - a
  printf "%d button presses and %d Submit-and-dismiss cycles: resident %d kB -> %d kB, growth %d kB (target under 1024 kB)\n", p, s, a, b, growth
  ok = growth < 1024
  print ok ? "target met" : "target missed"
  exit ok ? 0 : 1
}'
