#pragma once
// Preferences stores behind tess::Prefs. MemoryPrefs lives for the run (a World's default);
// FilePrefs keeps the player's progress in a JSON file and is careful never to lose it.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/prefs.h"

namespace tess::engine {

class PrefsStore : public Prefs {
 public:
  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override;
  float getFloat(std::string_view key) const override;
  void setFloat(std::string_view key, float value) override;
  bool hasInt(std::string_view key) const override;
  bool hasFloat(std::string_view key) const override;
  void forEachInt(const std::function<void(const std::string&, int)>& visit) const override;
  void forEachFloat(const std::function<void(const std::string&, float)>& visit) const override;

  // Makes the changes since the last flush durable; the World calls it at the end of every frame.
  virtual void flush() { dirty_ = false; }
  // A value changed since the last successful flush. Setting a value it already holds (bit for
  // bit) is no change.
  bool dirty() const { return dirty_; }

 protected:
  using IntMap = std::map<std::string, int, std::less<>>;
  using FloatMap = std::map<std::string, float, std::less<>>;
  IntMap& ints() { return ints_; }
  FloatMap& floats() { return floats_; }
  const IntMap& ints() const { return ints_; }
  const FloatMap& floats() const { return floats_; }
  void markClean() { dirty_ = false; }

 private:
  IntMap ints_;
  FloatMap floats_;
  bool dirty_ = false;
};

class MemoryPrefs final : public PrefsStore {};

// A JSON file: {"format": "tessarin-prefs", "version": 1, "ints": {...}, "floats": {...}}.
// Loaded at construction. A file that cannot be read or parsed is moved aside to
// "<path>.corrupt-<UTC timestamp>" with one message on stderr and the store starts empty; if it
// cannot even be moved, the store never writes, so the unreadable file is never overwritten.
// flush() writes only when something changed: the whole file goes to a temporary in the same
// folder, which is flushed, fsynced and renamed over the old one, so a crash leaves either the
// old or the new content. The folder is created on the first write.
class FilePrefs final : public PrefsStore {
 public:
  explicit FilePrefs(std::filesystem::path path);
  void flush() override;
  const std::filesystem::path& path() const { return path_; }
  // False when an unreadable file could not be moved aside (nothing will be written).
  bool writable() const { return writable_; }
  // Called when half of the new content is in the temporary file; lets a test crash the writer
  // mid-write.
  void setWriteHook(std::function<void()> hook) { writeHook_ = std::move(hook); }

 private:
  void load();
  void setAside(const std::string& reason);
  bool write(const std::string& text, std::string& error);

  std::filesystem::path path_;
  bool writable_ = true;
  bool failureReported_ = false;
  std::function<void()> writeHook_;
};

// Where the preferences live: the command-line option when given, else $TESSARIN_PREFS, else
// $XDG_DATA_HOME/tessarin/prefs.json (an absolute XDG_DATA_HOME only, as the XDG base-directory rules ask),
// else ~/.local/share/tessarin/prefs.json.
std::filesystem::path defaultPrefsPath(const char* optionPath);

}  // namespace tess::engine
