#include "desktop/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/world.h"

namespace tess::desktop {
namespace {

TEST(MixVolume, ClampsWhatAHandEditedStoreMayHold) {
  const struct {
    float volume;
    int mix;
  } cases[] = {{0.0f, 0},
               {1.0f, MIX_MAX_VOLUME},
               {0.5f, MIX_MAX_VOLUME / 2},
               {-3.0f, 0},
               {7.0f, MIX_MAX_VOLUME},
               {std::nanf(""), 0},
               {std::numeric_limits<float>::infinity(), MIX_MAX_VOLUME}};
  for (const auto& c : cases) EXPECT_EQ(mixVolume(c.volume), c.mix) << c.volume;
}

// A scene with the looping music and a click that start on creation, as the game's scenes do.
void soundScene(Engine& e) {
  Entity& music = e.createEntity("Music");
  auto& m = music.add<AudioSource>();
  m.clip = "music";
  m.loop = true;
  m.playOnCreate = true;
  m.volume = 0.5f;
  Entity& click = e.createEntity("Click");
  auto& c = click.add<AudioSource>();
  c.clip = "click";
  c.playOnCreate = true;
}

// Loads the sound scene with `audio` as the world's sink and runs its first frame.
void playSoundScene(engine::World& world, MixerAudio& audio) {
  world.setAudioSink(&audio);
  world.registerScene("S", soundScene);
  world.loadScene("S");
  world.step(1.0f / 60.0f);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(AudioTest, MusicLoopsOnItsOwnChannelAndFollowsItsVolume) {
  MixerAudio audio;
  ASSERT_TRUE(audio.open());
  engine::World world;
  playSoundScene(world, audio);
  Entity* music = world.findByPath("Music");
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(audio.isPlaying(music->id()));
  const int channel = audio.channelOf(music->id());
  EXPECT_EQ(channel, 0);
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
  const int click = audio.channelOf(world.findByPath("Click")->id());
  EXPECT_GT(click, 0);
  music->get<AudioSource>()->volume = 0.25f;
  audio.update(world);
  EXPECT_EQ(Mix_Volume(channel, -1), 32);
  music->get<AudioSource>()->volume = 7.0f;  // out of range: clamped
  audio.update(world);
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

// The first frame is not kept waiting for the music's synthesis: new clips wait for it to be
// presented and start with the next update; one destroyed meanwhile never sounds.
TEST_F(AudioTest, NewClipsWaitForTheFirstPresentedFrame) {
  MixerAudio audio;
  ASSERT_TRUE(audio.open());
  audio.holdNewClipsForTheFirstFrame();
  engine::World world;
  playSoundScene(world, audio);
  const EntityId music = world.findByPath("Music")->id();
  Entity* click = world.findByPath("Click");
  const EntityId clickId = click->id();
  audio.update(world);
  EXPECT_FALSE(audio.isPlaying(music));
  world.destroy(click, 0.0f);
  world.step(1.0f / 60.0f);
  audio.framePresented();
  audio.update(world);
  EXPECT_TRUE(audio.isPlaying(music));
  EXPECT_EQ(audio.channelOf(music), 0);
  EXPECT_FALSE(audio.isPlaying(clickId));
}

TEST_F(AudioTest, DestroyedSourcesStop) {
  MixerAudio audio;
  engine::World world;
  playSoundScene(world, audio);
  Entity* click = world.findByPath("Click");
  const EntityId id = click->id();
  const int channel = audio.channelOf(id);
  ASSERT_GE(channel, 0);
  world.destroy(click, 0.0f);
  world.step(1.0f / 60.0f);
  audio.update(world);
  EXPECT_FALSE(audio.isPlaying(id));
  EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(AudioTest, UnknownDriverFallsBackToSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MixerAudio audio;
  EXPECT_TRUE(audio.open());
  EXPECT_EQ(audio.driver(), "dummy");
  // The fallback was for this mixer only: the next start of the audio reads the setting again.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIODRIVER), "no-such-driver");
  // Playing still works; nothing fails.
  engine::World world;
  playSoundScene(world, audio);
  EXPECT_EQ(audio.playing(), 2u);
}

// ALSA with no card to open: the game's one line is all that stderr shows, not ALSA's steps.
TEST_F(AudioTest, NoDeviceIsOneLineOfTheGames) {
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "tessarin-no-card.conf";
  std::ofstream(config) << "pcm.!default { type hw card nosuch }\n";
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  ::testing::internal::CaptureStderr();
  {
    MixerAudio audio;
    EXPECT_TRUE(audio.open());
    EXPECT_EQ(audio.driver(), "dummy");
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv("ALSA_CONFIG_PATH");
  std::filesystem::remove(config);
  EXPECT_EQ(err.rfind("tessarin: no audio device (", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

bool anySound(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto s = static_cast<short>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (s > 300 || s < -300) return true;
  }
  return false;
}

TEST_F(AudioTest, ASourceReallySoundsInTheMix) {
  // SDL's disk driver writes the mixed output to a file at the device's pace.
  const auto file =
      std::filesystem::temp_directory_path() / ("tessarin-mix-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    MixerAudio audio;
    ASSERT_TRUE(audio.open());
    ASSERT_EQ(audio.driver(), "disk");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(anySound(file)) << "silence before anything plays";
    engine::World world;
    playSoundScene(world, audio);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(anySound(file));
  std::filesystem::remove(file);
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace tess::desktop
