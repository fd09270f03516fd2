#pragma once
// SDL2_mixer behind engine::AudioSink. Each started AudioSource plays on a mixer channel (the
// music on a channel of its own, looping); every frame the volumes follow the sources. When no
// audio device opens, the game plays silently rather than failing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

struct Mix_Chunk;

namespace tess::desktop {

// An audio source's volume as a mixer volume: clamped to [0, 1], NaN as silence.
int mixVolume(float volume);

class MixerAudio final : public engine::AudioSink {
 public:
  // Opens the default audio driver, falling back to SDL's "dummy" driver (one note on stderr).
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void started(const Entity& entity, const AudioSource& source) override;
  void stopped(EntityId entity) override;
  // Volumes follow their sources; sources whose entity is gone or whose sound ended are dropped.
  // Sounds held back for the first frame start here, once it has been presented.
  void update(const Engine& engine);

  // Until framePresented(), a sound whose clip is not made yet waits instead of being made at
  // once: the music takes tens of milliseconds to synthesise, and the first frame should not.
  void holdNewClipsForTheFirstFrame() { holding_ = true; }
  void framePresented() { holding_ = false; }

  bool open() const { return open_; }
  const std::string& driver() const { return driver_; }
  // Sources currently mapped to a channel (for tests).
  std::size_t playing() const { return channels_.size(); }
  bool isPlaying(EntityId entity) const;
  int channelOf(EntityId entity) const;  // -1 when not playing

 private:
  struct Clip;
  bool tryOpen();
  Mix_Chunk* chunk(const std::string& name);

  bool open_ = false;
  std::string driver_;
  int frequency_ = 0;
  void play(const Entity& entity, const AudioSource& source);

  std::map<std::string, std::unique_ptr<Clip>> clips_;
  std::map<EntityId, int> channels_;  // entity -> mixer channel
  bool holding_ = false;
  std::vector<EntityId> held_;  // started while holding, in order
};

}  // namespace tess::desktop
