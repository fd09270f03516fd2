#pragma once
// Frame-time summary of a benchmark run, in milliseconds: the game's `--bench` and the floor
// programs beside it (bench/desktop/) report the same figures. Header-only, so a floor links
// nothing of ours.
#include <algorithm>
#include <cmath>
#include <vector>

namespace tess::desktop {

struct FrameStats {
  double mean = 0.0;
  double p95 = 0.0;
  int counted = 0;
};

// Leaves out the first `skip` frames (shader compilation, first uploads).
inline FrameStats summarizeFrames(const std::vector<double>& millis, int skip) {
  FrameStats stats;
  if (skip < 0) skip = 0;
  if (static_cast<std::size_t>(skip) >= millis.size()) return stats;
  std::vector<double> kept(millis.begin() + skip, millis.end());
  stats.counted = static_cast<int>(kept.size());
  double sum = 0.0;
  for (double m : kept) sum += m;
  stats.mean = sum / static_cast<double>(kept.size());
  std::sort(kept.begin(), kept.end());
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(kept.size()))) - 1;
  stats.p95 = kept[std::min(rank, kept.size() - 1)];
  return stats;
}

}  // namespace tess::desktop
