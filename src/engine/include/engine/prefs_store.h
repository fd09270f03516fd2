#pragma once
// Preferences stores behind tess::Prefs. MemoryPrefs lives for the run (a World's default);
// FilePrefs keeps the player's progress in a JSON file and is careful never to lose it.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs.h"

namespace tess::engine {

using IntMap = std::map<std::string, int, std::less<>>;
using FloatMap = std::map<std::string, float, std::less<>>;

// What a store file's text holds. `failure` is set when the text as a whole is not a store of
// ours (not JSON, another format or version); otherwise every valid value is kept and each value
// or key that is not, and each key given twice, is named in `dropped` ("int \"A\" (out of
// range)"). Of a key given twice the last value that is valid is kept.
struct PrefsText {
  std::string failure;
  IntMap ints;
  FloatMap floats;
  std::vector<std::string> dropped;
};
PrefsText parsePrefsText(const std::string& text);
// The text of a store holding these values; false, with the reason, when a key is not valid
// UTF-8 (JSON cannot hold it).
bool formatPrefsText(const IntMap& ints, const FloatMap& floats, std::string& text, std::string& error);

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
  IntMap& ints() { return ints_; }
  FloatMap& floats() { return floats_; }
  const IntMap& ints() const { return ints_; }
  const FloatMap& floats() const { return floats_; }
  void markClean() { dirty_ = false; }
  void markDirty() { dirty_ = true; }

 private:
  IntMap ints_;
  FloatMap floats_;
  bool dirty_ = false;
};

class MemoryPrefs final : public PrefsStore {};

// A JSON file: {"format": "tessarin-prefs", "version": 1, "ints": {...}, "floats": {...}}.
// Only one game at a time writes a store: the one holding the lock on "<path>.lock" beside it,
// taken at construction (which creates the folder) and held for the life of the FilePrefs. The
// kernel drops it when a game dies, so a killed game never blocks the next start. A second game
// on the store says so once, reads it and keeps its own progress in memory: it removes, moves and
// writes nothing there. The holder loads the store after removing the temporary files an earlier
// crash left beside it.
// - A file whose values or keys are partly bad (or given twice) keeps the good ones: the original
//   is copied to "<path>.corrupt-<UTC timestamp>", one message on stderr names the dropped keys,
//   and the next flush writes the store without them.
// - A regular file that was read but is not a store at all is moved aside to that name, with one
//   message, and the store starts empty.
// - Anything else at the path (a directory, a device, a file we may not read, a link loop) is left
//   exactly as it is: one message, and this run's progress stays in memory, never written.
// If a file cannot be backed up or moved aside, nothing is written either, so it is never lost.
// A symbolic link is followed: the file it leads to is read and replaced (and locked), the link
// stays. flush() writes only when something changed: the whole file goes to a temporary in the
// same folder, which is flushed, fsynced and renamed over the old one, so a crash leaves either
// the old or the new content.
class FilePrefs final : public PrefsStore {
 public:
  explicit FilePrefs(std::filesystem::path path);
  ~FilePrefs() override;
  FilePrefs(const FilePrefs&) = delete;
  FilePrefs& operator=(const FilePrefs&) = delete;
  void flush() override;
  const std::filesystem::path& path() const { return path_; }
  // False when the file at the path is left alone or another game holds it (nothing will be
  // written this run).
  bool writable() const { return writable_; }
  // Called when half of the new content is in the temporary file; lets a test crash the writer
  // mid-write.
  void setWriteHook(std::function<void()> hook) { writeHook_ = std::move(hook); }

 private:
  void load();
  // False when another game holds the store. Where no lock file can be made (a folder we may not
  // write) nothing can be written either, so the store goes on without one.
  bool takeLock();
  void readInUse();
  // The file's text; nullopt when there is none or, with `error` set, when it cannot be read.
  std::optional<std::string> readStore(std::string& error) const;
  void leaveAlone(const std::string& reason);
  void setAside(const std::string& reason);
  void keepValid(const std::string& text, const std::vector<std::string>& dropped);
  void removeStrayTemporaries() const;
  std::filesystem::path backupPath() const;
  bool write(const std::filesystem::path& to, const std::string& text, std::string& error);

  std::filesystem::path path_;
  std::filesystem::path target_;  // path_ with symbolic links followed: the file read and written
  bool writable_ = true;
  bool failureReported_ = false;
  int lockFd_ = -1;
  std::function<void()> writeHook_;
};

// Where the preferences live: the command-line option when given, else $TESSARIN_PREFS, else
// $XDG_DATA_HOME/tessarin/prefs.json (an absolute XDG_DATA_HOME only, as the XDG base-directory rules ask),
// else ~/.local/share/tessarin/prefs.json.
std::filesystem::path defaultPrefsPath(const char* optionPath);

}  // namespace tess::engine
