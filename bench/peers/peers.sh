#!/bin/sh
# Our script machine and reader against peers, side by side in one run.
#
#     bench/peers/peers.sh [BUILD_DIR] [RUNS]      (run bench/peers/setup.sh BUILD_DIR once first)
#
# Every program in programs/ runs through ascompile + swfrun and through `node --jitless`;
# both must print the same result. Each time is the median of RUNS (default 5) runs, measured
# inside the program around its work (see README.md). Then the reader: ours and swf-parser decode
# the same generated movie. Exit status: 0 targets met, 1 a target missed, 2 something missing,
# 3 the two sides printed different results.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
runs="${2:-5}"

ascompile="$build/bin/ascompile"
swfrun="$build/bin/swfrun"
reader="$build/bench/peers_reader"
packages="$build/peers-npm"
for program in "$ascompile" "$swfrun" "$reader"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done
node="$(command -v node || command -v nodejs || true)"
[ -n "$node" ] || { echo "no node: run $here/setup.sh $build" >&2; exit 2; }
[ -d "$packages/node_modules/swf-parser" ] || {
  echo "no swf-parser in $packages: run $here/setup.sh $build" >&2
  exit 2
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs one side once and appends its elapsed milliseconds to $work/times.SIDE. The result (all
# but the last line) must agree with $work/expected when it exists, and becomes it otherwise.
run_once() { # name side command...
  name="$1"
  side="$2"
  shift 2
  if ! "$@" >"$work/out" 2>"$work/err"; then
    echo "$name: $side failed:" >&2
    cat "$work/err" "$work/out" >&2
    exit 3
  fi
  last="$(tail -n 1 "$work/out")"
  case "$last" in
  "elapsed "*) echo "${last#elapsed }" >>"$work/times.$side" ;;
  *)
    echo "$name: $side printed no time:" >&2
    cat "$work/out" >&2
    exit 3
    ;;
  esac
  sed '$d' "$work/out" >"$work/result"
  if [ -f "$work/expected" ]; then
    if ! cmp -s "$work/result" "$work/expected"; then
      echo "$name: $side printed a different result:" >&2
      diff "$work/expected" "$work/result" >&2 || true
      exit 3
    fi
  else
    cp "$work/result" "$work/expected"
  fi
}

echo "script machine: median of $runs runs, milliseconds inside each program (start-up, compiling"
echo "and loading excluded; ours by getTimer under swfrun --realtime, node by performance.now())"
printf '%-16s %10s %16s %9s\n' program ours "node --jitless" ratio
: >"$work/ratios"
for source in "$here"/programs/*.js; do
  name="$(basename "$source" .js)"
  cat "$source" "$here/epilogue.js" >"$work/$name.as"
  cat "$here/prelude.js" "$source" "$here/epilogue.js" >"$work/$name.node.js"
  if ! "$ascompile" --movie -o "$work/$name.swf" "$work/$name.as" 2>"$work/err"; then
    echo "$name: does not compile:" >&2
    cat "$work/err" >&2
    exit 3
  fi
  rm -f "$work/expected" "$work/times.node" "$work/times.ours"
  # The sides take turns, so a change in the machine's speed during the run (a shared machine
  # drifts by half and more) falls on both alike.
  i=0
  while [ "$i" -lt "$runs" ]; do
    run_once "$name" node "$node" --jitless "$work/$name.node.js"
    run_once "$name" ours "$swfrun" --realtime --trace --frames 1 "$work/$name.swf"
    i=$((i + 1))
  done
  node_ms="$(median <"$work/times.node")"
  ours_ms="$(median <"$work/times.ours")"
  # getTimer counts whole milliseconds: a time under one counts as half of one.
  awk -v n="$name" -v o="$ours_ms" -v j="$node_ms" 'BEGIN {
    if (o < 0.5) o = 0.5
    printf "%-16s %10.1f %16.1f %8.2fx\n", n, o, j, o / j
  }'
  awk -v o="$ours_ms" -v j="$node_ms" 'BEGIN { if (o < 0.5) o = 0.5; print o / j }' >>"$work/ratios"
done
awk '{ logs += log($1); n++; if ($1 > worst) worst = $1 }
  END { printf "geometric mean of the ratios %.2fx, worst %.2fx (target: every program within 3x)\n",
          exp(logs / n), worst }' "$work/ratios"
script_ok="$(awk '$1 > 3 { missed = 1 } END { print missed ? 0 : 1 }' "$work/ratios")"

echo
"$reader" write "$work/movie.swf"
# The readers take turns too, three each, and each side's median turn counts: one turn of either
# is seven rounds of 0.3 s, long enough for the machine to change speed in between.
: >"$work/rates.ours"
: >"$work/rates.peer"
turn=0
while [ "$turn" -lt 3 ]; do
  ours_out="$("$reader" time "$work/movie.swf")"
  set -- $ours_out
  echo "$1" >>"$work/rates.ours"
  bytes="$2"
  peer_out="$("$node" "$here/reader_peer.mjs" "$packages" "$work/movie.swf" 2>"$work/err")" || {
    cat "$work/err" >&2
    exit 3
  }
  set -- $peer_out
  echo "$1" >>"$work/rates.peer"
  turn=$((turn + 1))
done
ours_rate="$(median <"$work/rates.ours")"
peer_rate="$(median <"$work/rates.peer")"
echo "reader, decoding a generated movie of $bytes bytes (shapes, sprites, actions), median of three turns:"
awk -v o="$ours_rate" -v p="$peer_rate" 'BEGIN {
  printf "  ours %.1f MB/s, swf-parser (node, compiler on) %.1f MB/s: %.1fx (target 50x)\n", o, p, o / p
}'
reader_ok="$(awk -v o="$ours_rate" -v p="$peer_rate" 'BEGIN { print (o >= 50 * p) ? 1 : 0 }')"

if [ "$script_ok" = 1 ] && [ "$reader_ok" = 1 ]; then
  echo "targets met"
else
  echo "targets missed"
  exit 1
fi
