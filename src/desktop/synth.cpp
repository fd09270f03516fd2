/*
 * Computes short sound clips from sine waves and noise, and converts mono samples to 16-bit
 * stereo. synthesizeClip picks a generator by name; each one takes a silent buffer of its full
 * length from blank and fills it. Clips with noise create their own Noise from a fixed seed, so
 * the same name and rate give the same samples. The result is clamped at the end because
 * overlapping sounds are simply added.
 */
#include "desktop/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tess::desktop {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A small deterministic noise source (xorshift), so every run sounds the same.
class Noise {
 public:
  // The state must not be zero, because shifts and xors would keep it there for good. Dividing by
  // 2^31 and subtracting 1 maps the 32-bit state to the range -1 to 1.
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_ = 0x9e3779b9u;
};

// Equal temperament with note 69 at 440 Hz and twelve steps to the octave: note 60 gives 440 *
// 2^(-9/12), about 261.6 Hz.
float midiToHz(int note) {
  return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

std::vector<float> blank(float seconds, int rate) {
  return std::vector<float>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.0f);
}

// Adds a soft bell-like note: a sine with a quiet octave, quick attack, exponential decay.
void addNote(std::vector<float>& out, int rate, float start, float length, float hz, float gain) {
  const auto begin = static_cast<std::size_t>(start * static_cast<float>(rate));
  const auto count = static_cast<std::size_t>(length * static_cast<float>(rate));
  // Samples are added, so notes may overlap; whatever would run past the end of the buffer is cut
  // off.
  for (std::size_t i = 0; i < count && begin + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float attack = std::min(1.0f, t / 0.015f);
    const float release = std::min(1.0f, (length - t) / 0.05f);  // no click at the note's end
    // The decay is scaled by the note's length, so a note of any length has fallen to exp(-3),
    // about 5 percent, by its end, where release takes it to silence.
    const float env = attack * release * std::exp(-t * 3.0f / length);
    const float s = std::sin(kTau * hz * t) + 0.25f * std::sin(kTau * 2.0f * hz * t);
    out[begin + i] += gain * env * s;
  }
}

std::vector<float> music(int rate) {
  // Four bars of a slow arpeggio over I-vi-IV-V; 8 s, and every note ends inside the loop so it
  // repeats without a seam.
  const float beat = 0.5f;
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  std::vector<float> out = blank(16.0f * beat, rate);
  for (int bar = 0; bar < 4; ++bar) {
    const float barStart = static_cast<float>(bar) * 4.0f * beat;
    // The chord's root an octave down, held for the bar and ended 20 ms before the next one
    // begins.
    addNote(out, rate, barStart, 4.0f * beat - 0.02f, midiToHz(chords[bar][0] - 12), 0.16f);
    const int pattern[4] = {0, 1, 2, 1};
    for (int step = 0; step < 4; ++step) {
      const float start = barStart + static_cast<float>(step) * beat;
      // A note normally lasts 0.8 s and rings 0.3 s into the next step. The last one starts at 7.5
      // s and is shortened to 0.5 s, so its release completes before the loop point.
      const float length =
          std::min(beat * 1.6f, static_cast<float>(out.size()) / static_cast<float>(rate) - start);
      addNote(out, rate, start, length, midiToHz(chords[bar][pattern[step]] + 12), 0.12f);
    }
  }
  return out;
}

std::vector<float> click(int rate) {
  std::vector<float> out = blank(0.06f, rate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    out[i] = 0.5f * std::exp(-t * 90.0f) * std::sin(kTau * 1800.0f * t);
  }
  return out;
}

std::vector<float> pick(int rate) {
  // A short rising blip: the tile lifts.
  std::vector<float> out = blank(0.12f, rate);
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // The pitch changes over time, so the phase is summed sample by sample; multiplying the
    // current frequency by t would bend the sweep. It climbs from 500 Hz to 980 Hz over the 0.12
    // s.
    phase += kTau * (500.0f + 4000.0f * t) / static_cast<float>(rate);
    out[i] = 0.45f * std::min(1.0f, t / 0.005f) * std::exp(-t * 28.0f) * std::sin(phase);
  }
  return out;
}

std::vector<float> drop(int rate) {
  // A low knock with a touch of noise: the tile lands.
  std::vector<float> out = blank(0.15f, rate);
  Noise noise;
  float phase = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // Falls from 320 Hz to 185 Hz over the 0.15 s, with the phase summed as in pick.
    phase += kTau * (320.0f - 900.0f * t) / static_cast<float>(rate);
    // The noise carries a second, faster decay, so it colours only the first moments of the knock.
    out[i] = std::exp(-t * 35.0f) * (0.55f * std::sin(phase) + 0.15f * noise.next() * std::exp(-t * 120.0f));
  }
  return out;
}

std::vector<float> clap(int rate) {
  // A few hand claps: band-limited noise bursts with fast decays.
  std::vector<float> out = blank(1.0f, rate);
  Noise noise;
  // Three groups, near 0, 0.28 and 0.56 s. The bursts within a group lie 12 to 15 ms apart and
  // overlap, so they are heard as one rough clap.
  const float starts[] = {0.0f, 0.012f, 0.025f, 0.28f, 0.292f, 0.56f, 0.575f};
  float low = 0.0f;
  for (float start : starts) {
    const auto begin = static_cast<std::size_t>(start * static_cast<float>(rate));
    for (std::size_t i = 0; begin + i < out.size(); ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(rate);
      // By 0.25 s the envelope is down to exp(-7.5), under a thousandth. The last burst thus stops
      // at 0.825 s, inside the 1 s buffer.
      if (t > 0.25f) break;
      const float n = noise.next();
      low += 0.35f * (n - low);  // take the harsh top off
      out[begin + i] += 0.35f * std::exp(-t * 30.0f) * (n - low);
    }
  }
  return out;
}

}  // namespace

// An unknown name or a sample rate of zero or less gives an empty vector.
std::vector<float> synthesizeClip(std::string_view name, int sampleRate) {
  if (sampleRate <= 0) return {};
  std::vector<float> out;
  if (name == "music")
    out = music(sampleRate);
  else if (name == "click")
    out = click(sampleRate);
  else if (name == "pick")
    out = pick(sampleRate);
  else if (name == "drop")
    out = drop(sampleRate);
  else if (name == "clap")
    out = clap(sampleRate);
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

std::vector<short> toStereoS16(const std::vector<float>& mono) {
  std::vector<short> out(mono.size() * 2);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    // Clamping first keeps the product within -32767 to 32767, so the cast to short cannot
    // overflow. A sample of 0.5 becomes 16384.
    const auto s = static_cast<short>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    // Left and right are interleaved and identical, so n mono samples give 2n values.
    out[2 * i] = s;
    out[2 * i + 1] = s;
  }
  return out;
}

}  // namespace tess::desktop
