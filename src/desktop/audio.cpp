#include "desktop/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "desktop/synth.h"

namespace tess::desktop {
namespace {

constexpr int kMusicChannel = 0;  // reserved, so effects never steal the music's channel
constexpr int kChannels = 24;

// While SDL opens an ALSA device, ALSA writes its own lines to stderr for every step of its
// configuration that finds no card. The game's own line says when there is no device, with
// SDL's reason, so for the time of the open ALSA's messages go nowhere. libasound is whatever SDL
// loaded (if anything): it is looked up, never linked or loaded here.
class QuietAlsa {
 public:
  QuietAlsa() {
    lib_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib_) return;
    setHandler_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&ignore);
  }
  ~QuietAlsa() {
    if (setHandler_) setHandler_(nullptr);  // ALSA's own handler again
    if (lib_) dlclose(lib_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
  using SetHandler = int (*)(Handler);
  static void ignore(const char*, int, const char*, int, const char*, ...) {}

  void* lib_ = nullptr;
  SetHandler setHandler_ = nullptr;
};

}  // namespace

// Volumes come from the preferences store, which a player may edit by hand: anything that is not
// a number in [0, 1] plays as the nearest sane value, and NaN as silence.
int mixVolume(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

struct MixerAudio::Clip {
  std::vector<short> samples;
  Mix_Chunk chunk{};
};

MixerAudio::MixerAudio() {
  if (tryOpen()) return;
  const std::string firstError = SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);  // over SDL_AUDIODRIVER too
  const bool opened = tryOpen();
  // Only this attempt: a later start of the audio (another mixer, a test) chooses afresh.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (opened) {
    std::cerr << "tessarin: no audio device (" << firstError << "); playing silently\n";
    return;
  }
  std::cerr << "tessarin: audio unavailable (" << SDL_GetError() << "); playing silently\n";
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::tryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // No format changes allowed: SDL converts for the device, so the clips can be built in S16
  // stereo at our rate.
  const bool opened = [] {
    const QuietAlsa quiet;
    return Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) == 0;
  }();
  if (!opened) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency_, &format, &channels);
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  open_ = true;
  return true;
}

MixerAudio::~MixerAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  clips_.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    auto clip = std::make_unique<Clip>();
    clip->samples = toStereoS16(synthesizeClip(name, frequency_));
    if (clip->samples.empty()) {
      std::cerr << "tessarin: unknown sound clip '" << name << "'\n";
    } else {
      clip->chunk.allocated = 0;
      clip->chunk.abuf = reinterpret_cast<Uint8*>(clip->samples.data());
      clip->chunk.alen = static_cast<Uint32>(clip->samples.size() * sizeof(short));
      clip->chunk.volume = MIX_MAX_VOLUME;
    }
    it = clips_.emplace(name, std::move(clip)).first;
  }
  return it->second->samples.empty() ? nullptr : &it->second->chunk;
}

void MixerAudio::started(const Entity& entity, const AudioSource& source) {
  // A copy destroyed in its own creation call (a second music entity) never sounds.
  if (!open_ || entity.destroyPending()) return;
  if (holding_ && !clips_.count(source.clip)) {
    held_.push_back(entity.id());
    return;
  }
  play(entity, source);
}

void MixerAudio::play(const Entity& entity, const AudioSource& source) {
  Mix_Chunk* c = chunk(source.clip);
  if (!c) return;
  stopped(entity.id());
  const bool music = source.clip == "music";
  int channel = -1;
  if (music && !Mix_Playing(kMusicChannel))
    channel = Mix_PlayChannel(kMusicChannel, c, source.loop ? -1 : 0);
  else
    channel = Mix_PlayChannel(-1, c, source.loop ? -1 : 0);
  if (channel < 0) return;  // every channel busy: drop the sound rather than cut another
  // A channel whose sound ended has been reused: forget its old owner.
  std::erase_if(channels_, [&](const auto& kv) { return kv.second == channel; });
  Mix_Volume(channel, mixVolume(source.volume));
  channels_[entity.id()] = channel;
}

void MixerAudio::stopped(EntityId entity) {
  std::erase(held_, entity);
  auto it = channels_.find(entity);
  if (it == channels_.end()) return;
  Mix_HaltChannel(it->second);
  channels_.erase(it);
}

void MixerAudio::update(const Engine& engine) {
  if (!holding_ && !held_.empty()) {
    // Still there and still live: a source destroyed or switched off meanwhile stays silent.
    for (EntityId id : std::exchange(held_, {})) {
      const Entity* e = engine.resolve(id);
      const AudioSource* source = e ? e->get<AudioSource>() : nullptr;
      if (source && !e->destroyPending() && e->activeInHierarchy()) play(*e, *source);
    }
  }
  for (auto it = channels_.begin(); it != channels_.end();) {
    const Entity* e = engine.resolve(it->first);
    const AudioSource* source = e ? e->get<AudioSource>() : nullptr;
    if (!source) {
      Mix_HaltChannel(it->second);
      it = channels_.erase(it);
    } else if (!Mix_Playing(it->second)) {
      it = channels_.erase(it);
    } else {
      Mix_Volume(it->second, mixVolume(source->volume));
      ++it;
    }
  }
}

bool MixerAudio::isPlaying(EntityId entity) const {
  return channels_.count(entity) != 0;
}

int MixerAudio::channelOf(EntityId entity) const {
  auto it = channels_.find(entity);
  return it == channels_.end() ? -1 : it->second;
}

}  // namespace tess::desktop
