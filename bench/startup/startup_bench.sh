#!/bin/sh
# Start-up of moviehost-embedded against two yardsticks, whole programs on a real X server: time
# from start to the first movie frame on the screen, and resident memory at that moment
# (first_frame_probe measures both).
#
# The yardsticks are Qt windows of the programs' size that paint the movie's frame colour:
#   bare window   (startup_bare_window)  paints two rectangles and nothing else: the floor of
#                 any Qt Widgets program (the toolkit's libraries, the platform plug-in, the X
#                 connection, one window mapped and drawn);
#   text window   (startup_text_window)  adds one line of text and one push button, so it also
#                 pays the font set-up that any window showing text pays (font configuration,
#                 font database, the style's first glyphs). moviehost-embedded shows a form with
#                 buttons, so this is the yardstick its own work is measured against.
# The three programs run in turns (the order rotating every round, so that none is always the one
# after a given other) and the medians are compared:
#   time   moviehost-embedded <= 1.1 x text window
#   time   moviehost-embedded <= 1.3 x bare window
#   memory moviehost-embedded <= bare window + 30 MB
# The median of the per-round ratios is printed beside the ratio of the medians: two programs that
# ran in the same round saw the same machine, so a wide gap between the two says it was noisy.
#
#     bench/startup/startup_bench.sh [BUILD_DIR] [RUNS]
#
# Without a DISPLAY it starts itself again under xvfb-run; every program then meets the same
# X server. Exits 1 when a target is missed.
set -eu
build="$(cd "${1:-build}" && pwd)"
runs="${2:-15}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$runs"
fi

probe="$build/bench/first_frame_probe"
bare="$build/bench/startup_bare_window"
text="$build/bench/startup_text_window"
embedded="$build/bin/moviehost-embedded"
for program in "$probe" "$bare" "$text" "$embedded"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done

samples="$(mktemp -d)"
trap 'rm -rf "$samples"' EXIT
# start_once NAME [FILE]: one start of that program, its figures appended to FILE. What the
# programs say on their error stream is kept aside and shown only when that start fails.
start_once() {
  case $1 in
    bare) program="$bare" ;;
    text) program="$text" ;;
    embedded) program="$embedded" ;;
  esac
  if ! "$probe" "$program" >>"${2:-/dev/null}" 2>"$samples/log"; then
    cat "$samples/log" >&2
    exit 1
  fi
}
# One warm-up round, not counted: the first start of each program reads its files from the disk.
for name in bare text embedded; do
  start_once "$name"
done
i=0
while [ "$i" -lt "$runs" ]; do
  case $((i % 3)) in
    0) order="bare text embedded" ;;
    1) order="text embedded bare" ;;
    *) order="embedded bare text" ;;
  esac
  for name in $order; do
    start_once "$name" "$samples/$name"
  done
  i=$((i + 1))
done

median() { # median of the numbers on standard input
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
column() { # column $2 of the samples of $1
  cut -d' ' -f"$2" "$samples/$1"
}
paired_ratio() { # median over the rounds of (time of $1) / (time of $2)
  column "$1" 1 | paste -d' ' - "$samples/$2" | awk '{ printf "%.4f\n", $1 / $2 }' | median
}
bare_ms=$(column bare 1 | median)
bare_kb=$(column bare 2 | median)
text_ms=$(column text 1 | median)
embedded_ms=$(column embedded 1 | median)
embedded_kb=$(column embedded 2 | median)
text_paired=$(paired_ratio embedded text)
bare_paired=$(paired_ratio embedded bare)

awk -v bm="$bare_ms" -v bk="$bare_kb" -v tm="$text_ms" -v em="$embedded_ms" -v ek="$embedded_kb" \
    -v tp="$text_paired" -v bp="$bare_paired" -v n="$runs" 'BEGIN {
  to_text = em / tm
  to_bare = em / bm
  extra = (ek - bk) / 1024
  printf "median of %d runs, first frame:\n", n
  printf "  bare window         %5d ms\n", bm
  printf "  text window         %5d ms\n", tm
  printf "  moviehost-embedded  %5d ms  x%.2f text window (per round x%.2f, target x1.10)\n", em, to_text, tp
  printf "                                x%.2f bare window (per round x%.2f, target x1.30)\n", to_bare, bp
  printf "resident at the first frame: bare window %.1f MB, moviehost-embedded %.1f MB (+%.1f MB, target +30 MB)\n", bk / 1024, ek / 1024, extra
  ok = (to_text <= 1.1 && to_bare <= 1.3 && extra <= 30)
  print ok ? "targets met" : "targets missed"
  exit ok ? 0 : 1
}'
