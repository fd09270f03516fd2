#pragma once
// The game's sounds, synthesised at start-up so no recorded asset is needed: a gentle music
// loop and four short effects. Samples are mono floats in [-1, 1].
#include <string_view>
#include <vector>

namespace tess::desktop {

inline constexpr std::string_view kClipNames[] = {"music", "click", "pick", "drop", "clap"};

// The named clip at `sampleRate`, or an empty vector for an unknown name. Deterministic.
std::vector<float> synthesizeClip(std::string_view name, int sampleRate);

// Interleaved stereo signed 16-bit samples of a mono clip, for the mixer.
std::vector<short> toStereoS16(const std::vector<float>& mono);

}  // namespace tess::desktop
