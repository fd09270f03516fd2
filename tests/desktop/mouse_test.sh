#!/bin/sh
# Plays as a player does: a real mouse (xdotool) in the real window under Xvfb, from the intro
# through the menus (and back, and in again with a double click) into Beginner level 1, dragging
# its tile onto its slot. Each step leaves its
# mark in the preferences file, which tells how far the player got.
#   usage: mouse_test.sh TESSARIN LAYOUT_PROBE WORKDIR
set -u
if [ "${1:-}" != "--inside" ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (apt-get install xvfb xauth xdotool)"
      exit 77
    fi
  done
  mkdir -p "$3"
  "$2" > "$3/layout.txt" || { echo "FAILED: the layout probe failed"; exit 1; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" sh "$0" --inside "$1" "$3"
fi

tessarin=$2
work=$3
prefs="$work/prefs.json"
rm -f "$prefs" "$prefs".*

at() { awk -v n="$1" '$1 == n { print $2, $3 }' "$work/layout.txt"; }

LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$tessarin" --size 1280x720 --prefs "$prefs" &
pid=$!
fail() {
  echo "FAILED: $1"
  [ -f "$prefs" ] && { echo "stored progress:"; cat "$prefs"; echo; }
  kill "$pid" 2>/dev/null
  exit 1
}
# Waits (up to 30 s) until the stored progress holds KEY.
waitfor() {
  tries=0
  until grep -q "\"$1\"" "$prefs" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended early"
    tries=$((tries + 1))
    [ "$tries" -gt 150 ] && fail "$2"
    sleep 0.2
  done
}

click() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool click 1
}

waitfor Music "the main menu never opened (its volumes are stored from its first frame)"
# Looked up only now: the game may open its window a second time at start-up (without
# multisampling on a software renderer), and the first one is gone by the main menu.
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tessarin$' | tail -n 1)
[ -n "$wid" ] || fail "no window appeared"
# PLAY shows once the title animation's last tile lands, and a busy machine makes that late, so
# keep trying: press PLAY, then BEGINNER_PACK a few times until the level select has opened (it
# stores level 1's unlock key). A BEGINNER_PACK press that lands on the main menu does nothing.
opened=no
for attempt in 1 2 3 4 5 6 7 8; do
  click $(at PLAY)
  for press in 1 2 3 4 5 6 7 8; do
    sleep 0.8
    if grep -q '"UnlockBeginnerLevel1"' "$prefs" 2>/dev/null; then opened=yes; break 2; fi
    click $(at BEGINNER_PACK)
  done
done
[ "$opened" = yes ] || waitfor UnlockBeginnerLevel1 "the Beginner level select never opened"
sleep 0.5
# Back to the main menu, whose later visit shows PLAY at once, and a double click on PLAY: it
# opens the pack choice once, and its second click must not choose the pack now under it.
click $(at BACK)
sleep 0.8
click $(at BACK)
sleep 0.8
set -- $(at PLAY)
xdotool mousemove --window "$wid" "$1" "$2"
sleep 0.1
xdotool click --repeat 2 --delay 120 1
sleep 1
grep -q '"UnlockNormalLevel1"' "$prefs" && fail "the second click of a double click on PLAY opened the Normal pack"
click $(at BEGINNER_PACK)
sleep 0.8
click $(at LEVEL_1)
waitfor BeginnerLevelNo "Beginner level 1 never started"
sleep 1

set -- $(at tile:0)
tx=$1 ty=$2
set -- $(at drop:0)  # the held tile rides above the pointer: let go below the slot
sx=$1 sy=$2
xdotool mousemove --window "$wid" "$tx" "$ty"
sleep 0.2
xdotool mousedown 1
sleep 0.5
for i in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$wid" $((tx + (sx - tx) * i / 8)) $((ty + (sy - ty) * i / 8))
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1
waitfor UnlockBeginnerLevel2 "the tile did not complete the level"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "played into Beginner level 1 and completed it with the mouse"
exit 0
