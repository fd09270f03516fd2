#!/bin/sh
# Plays a script in the real window under Xvfb with Mesa's software renderer, keeps the
# screenshot, then checks its pixels.   usage: window_test.sh TESSARIN CHECK SCRIPT SCREENSHOT
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so the window cannot be tested"
  exit 77
fi
mkdir -p "$(dirname "$4")"
rm -f "$4"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$1" --size 1280x720 --script "$3" --screenshot "$4" || {
  echo "FAILED: tessarin exited with $?"
  exit 1
}
exec "$2" "$4" "$3"
