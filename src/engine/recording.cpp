/*
 * Appends platform and audio calls to in-memory logs rather than carrying them out; queries filter
 * or replay those logs, so results keep call order.
 */
#include "engine/recording.h"

#include <algorithm>

namespace tess::engine {

void RecordingPlatform::openUrl(const std::string& url) {
  calls_.push_back({Call::Kind::OpenUrl, url, {}, {}});
}

void RecordingPlatform::share(const std::string& subject, const std::string& text) {
  calls_.push_back({Call::Kind::Share, {}, subject, text});
}

std::vector<std::string> RecordingPlatform::openedUrls() const {
  std::vector<std::string> urls;
  for (const Call& c : calls_)
    if (c.kind == Call::Kind::OpenUrl) urls.push_back(c.url);
  return urls;
}

void RecordingAudio::started(const Entity& entity, const AudioSource& source) {
  events_.push_back({true, entity.id(), source.clip, source.volume, source.loop});
}

// Searches backwards so the stop carries the clip, volume and loop of the entity's latest start.
void RecordingAudio::stopped(EntityId entity) {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it)
    if (it->started && it->entity == entity) {
      // A copy leaves the logged start intact; push_back may invalidate the iterator, hence the
      // immediate return.
      Event e = *it;
      e.started = false;
      events_.push_back(e);
      return;
    }
  events_.push_back({false, entity, {}, 0.0f, false});
}

std::vector<RecordingAudio::Event> RecordingAudio::playing() const {
  std::vector<Event> out;
  for (const Event& e : events_) {
    if (e.started) {
      out.push_back(e);
    } else {
      // One stop cancels the entity's oldest remaining start: start A, start B, stop A leaves B.
      // An unmatched stop changes nothing.
      auto it = std::find_if(out.begin(), out.end(), [&](const Event& p) { return p.entity == e.entity; });
      if (it != out.end()) out.erase(it);
    }
  }
  return out;
}

}  // namespace tess::engine
