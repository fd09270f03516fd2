#pragma once
// The desktop game: window, frame loop, input, audio and platform services around one World.
#include "desktop/frame_stats.h"
#include "desktop/options.h"

namespace tess::desktop {

// Runs the game (or the script, or the benchmark) and returns the process exit code.
int runGame(const Options& options);

// The least time a frame of the game loop takes. Without vsync the loop keeps to 60 frames a
// second. With vsync the swap sets the pace, and the limit only holds back a swap that does not
// wait, so it stays clear of the refresh: two clocks at one rate drift against each other, and a
// frame would miss its vblank every few seconds. `refreshHz` 0 is an unknown rate.
double minFrameSeconds(bool vsync, int refreshHz);

}  // namespace tess::desktop
