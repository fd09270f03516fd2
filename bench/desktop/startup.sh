#!/bin/sh
# Start-up and memory of the desktop game beside the floor window, in the same run:
#   bench/desktop/startup.sh BUILD_DIR [RUNS]
# prints the median time from exec to the first presented frame of each (runs alternate), their
# ratio, and the peak RSS of 600 frames of each at 1280x720. Run it under Xvfb with Mesa's
# software renderer (docs/performance.md has the whole command).
set -eu
build=$1
runs=${2:-9}
game=$build/src/desktop/tessarin
floor=$build/bench/desktop/desktop_floor
shim=$build/bench/desktop/libfirst_frame_shim.so
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT

first_frame() {  # program args... -> milliseconds
  TESS_EXEC_NS=$(date +%s%N) LD_PRELOAD=$shim "$@" 2>&1 >/dev/null | sed -n 's/^first frame: //p' | tr -d ' ms'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }

: >"$prefs/floor" && : >"$prefs/game"
i=0
while [ "$i" -lt "$runs" ]; do
  first_frame "$floor" --size 1280x720 >>"$prefs/floor"
  first_frame "$game" --size 1280x720 --prefs "$prefs/prefs.json" >>"$prefs/game"
  i=$((i + 1))
done
f=$(median <"$prefs/floor")
g=$(median <"$prefs/game")
echo "first frame: game $g ms, floor $f ms, ratio $(echo "$g $f" | awk '{ printf "%.2f", $1 / $2 }')"
fk=$(peak_kb "$floor" --size 1280x720 --bench 600)
gk=$(peak_kb "$game" --size 1280x720 --bench 600)
echo "peak RSS over 600 frames: game $((gk / 1024)) MB, floor $((fk / 1024)) MB, above the floor $(((gk - fk) / 1024)) MB"
