#!/bin/sh
# The desktop frame beside its same-quad floor, in the same run:
#   bench/desktop/frame_floor.sh BUILD_DIR [FRAMES] [PACK:LEVEL...]
# For each board (default Beginner 12, Normal 4 and 13, the heaviest) the game plays FRAMES
# frames (default 600) at 1280x720 and keeps the draw calls of the first; desktop_quad_floor
# redraws those as many times with a trivial shader, then the ratio of the mean frames is
# printed. Run it under Xvfb with Mesa's software renderer (docs/performance.md has the command).
set -eu
build=$1
frames=${2:-600}
[ $# -ge 2 ] && shift 2 || shift $#
[ $# -gt 0 ] || set -- Beginner:12 Normal:4 Normal:13
game=$build/src/desktop/tessarin
floor=$build/bench/desktop/desktop_quad_floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mean() { sed -n 's/.*: mean \([0-9.e+-]*\) ms.*/\1/p'; }
for board in "$@"; do
  pack=${board%%:*} level=${board#*:}
  printf 'set-int %sLevelNo %s\nload %s\nframes 5\n' "$pack" "$level" "$pack" >"$work/play.tess"
  g=$("$game" --size 1280x720 --script "$work/play.tess" --bench "$frames" --dump-draws "$work/draws" | grep '^bench:')
  f=$("$floor" --size 1280x720 --draws "$work/draws" --bench "$frames")
  echo "$pack $level: game $(echo "$g" | sed 's/.*: mean/mean/')"
  echo "$pack $level: $f"
  gm=$(echo "$g" | mean) fm=$(echo "$f" | mean)
  [ -n "$gm" ] && [ -n "$fm" ] || { echo "frame_floor: no frame time for $board" >&2; exit 1; }
  awk -v g="$gm" -v f="$fm" -v b="$pack $level" 'BEGIN { printf "%s: ratio to the same-quad floor %.2f\n", b, g / f }'
done
