#pragma once
// Recording doubles of the host services, for tests and the headless runner.
#include <string>
#include <vector>

#include "engine/world.h"

namespace tess::engine {

// Records opened addresses and shares, in order. The World's default platform.
class RecordingPlatform final : public PlatformServices {
 public:
  struct Call {
    enum class Kind { OpenUrl, Share } kind;
    std::string url;      // OpenUrl
    std::string subject;  // Share
    std::string text;     // Share
  };
  void openUrl(const std::string& url) override;
  void share(const std::string& subject, const std::string& text) override;
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<std::string> openedUrls() const;
  void clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

// Records sources that start and stop playing, in order.
class RecordingAudio final : public AudioSink {
 public:
  struct Event {
    bool started;  // false: stopped (clip, volume and loop are those it started with)
    EntityId entity;
    std::string clip;
    float volume;
    bool loop;
  };
  void started(const Entity& entity, const AudioSource& source) override;
  void stopped(EntityId entity) override;
  const std::vector<Event>& events() const { return events_; }
  // Sources started and not stopped yet, in start order.
  std::vector<Event> playing() const;

 private:
  std::vector<Event> events_;
};

}  // namespace tess::engine
