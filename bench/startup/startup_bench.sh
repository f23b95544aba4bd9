#!/bin/sh
# Start-up of moviehost-embedded against a bare Qt window, whole programs on a real X server:
# time from start to the first movie frame on the screen, and resident memory at that moment
# (first_frame_probe measures both). Runs the two programs in turns and compares the medians:
#   time   moviehost-embedded <= 1.3 x bare window
#   memory moviehost-embedded <= bare window + 30 MB
#
#     bench/startup/startup_bench.sh [BUILD_DIR] [RUNS]
#
# Without a DISPLAY it starts itself again under xvfb-run. Exits 1 when a target is missed.
set -eu
build="$(cd "${1:-build}" && pwd)"
runs="${2:-7}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$build" "$runs"
fi

probe="$build/bench/first_frame_probe"
bare="$build/bench/startup_bare_window"
embedded="$build/bin/moviehost-embedded"
for program in "$probe" "$bare" "$embedded"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done

samples="$(mktemp -d)"
trap 'rm -rf "$samples"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
  "$probe" "$bare" >>"$samples/bare"
  "$probe" "$embedded" >>"$samples/embedded"
  i=$((i + 1))
done

median() { # column $2 of file $1
  cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
bare_ms=$(median "$samples/bare" 1)
bare_kb=$(median "$samples/bare" 2)
embedded_ms=$(median "$samples/embedded" 1)
embedded_kb=$(median "$samples/embedded" 2)

awk -v bm="$bare_ms" -v bk="$bare_kb" -v em="$embedded_ms" -v ek="$embedded_kb" -v n="$runs" 'BEGIN {
  ratio = em / bm
  extra = (ek - bk) / 1024
  printf "median of %d runs: first frame  bare %d ms, moviehost-embedded %d ms (x%.2f, target x1.30)\n", n, bm, em, ratio
  printf "                   resident     bare %.1f MB, moviehost-embedded %.1f MB (+%.1f MB, target +30 MB)\n", bk / 1024, ek / 1024, extra
  ok = (ratio <= 1.3 && extra <= 30)
  print ok ? "targets met" : "targets missed"
  exit ok ? 0 : 1
}'
