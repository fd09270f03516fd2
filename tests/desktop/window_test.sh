#!/bin/sh
# Plays a script in the real window under Xvfb with Mesa's software renderer, keeps the
# screenshot, then checks its pixels.
#   usage: window_test.sh TESSARIN CHECK SCRIPT SCREENSHOT [WINDOW OPTION...]   (default --size 1280x720)
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb xauth), so the window cannot be tested"
  exit 77
fi
mkdir -p "$(dirname "$4")"
rm -f "$4"
game=$1 check=$2 script=$3 shot=$4
shift 4
[ $# -gt 0 ] || set -- --size 1280x720
# A sanitized build checks for leaks at exit; the system libraries' own are known and left out.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$game" "$@" --script "$script" --screenshot "$shot" || {
  echo "FAILED: tessarin exited with $?"
  exit 1
}
exec "$check" "$shot" "$script"
