/*
 * Turns integer and float maps into JSON text and back, and keeps that text in a file that is
 * replaced whole. Constructing a FilePrefs resolves the path, clears leftovers, then reads and
 * parses the file, which ends up loaded, set aside or left alone. After that the getters and
 * setters work purely in memory; a setter that changes something raises the dirty flag, and flush
 * writes only when it is up. Once a loading step turns writable_ off, nothing turns it on again,
 * so flush does nothing for the rest of that object's life. Saved stores and backups both go
 * through write.
 */
#include "engine/prefs_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace tess::engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFormat = "tessarin-prefs";
// Written into each file and required on reading. A file with another number fails to parse and
// load moves it aside, so raising this without also accepting the old number would make existing
// players start from defaults.
constexpr int kVersion = 1;

// The maps compare with std::less<>, so find takes the string_view directly and no temporary
// string is built. The value is returned as a copy, so later changes to the map cannot affect it.
template <class Map>
auto lookup(const Map& map, std::string_view key) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// JSON has no NaN or infinity; they are stored as strings so a stray value never makes the file
// unreadable (which would set the whole store aside).
json floatToJson(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // For example 0.1f widens to 0.10000000149011612, and narrowing that text's value gives the same
  // float bits again.
  return static_cast<double>(v);  // widening is exact; the shortest double text reads back the same
}

std::optional<float> floatFromJson(const json& j) {
  if (j.is_number()) {
    const double d = j.get<double>();
    // The range is tested before narrowing, because converting a double beyond float's range is
    // undefined. A value such as 1e39 is refused rather than turned into infinity.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Only the three spellings floatToJson produces are accepted; another string falls through to
    // nullopt and is dropped by the parser.
    if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-inf") return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

// Digits and letters only, with no colons, so the stamp can go into a file name, and names sort in
// time order. The resolution is one second, which is why backupPath still checks for clashes.
std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// One write call may take only part of the data, so this advances past what was accepted until
// nothing is left. On failure errno is still the one from write, which the caller puts in its
// message.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// ---- PrefsStore -----------------------------------------------------------------------------

int PrefsStore::getInt(std::string_view key) const {
  // A missing key reads as 0, the same as a stored 0; hasInt tells the two apart.
  return lookup(ints_, key).value_or(0);
}

void PrefsStore::setInt(std::string_view key, int value) {
  auto it = ints_.find(key);
  if (it != ints_.end()) {
    // Returning before the flag is raised matters because flush runs every frame: code that sets
    // the same value repeatedly must not cause a disk write each time.
    if (it->second == value) return;
    it->second = value;
  } else {
    ints_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

float PrefsStore::getFloat(std::string_view key) const {
  return lookup(floats_, key).value_or(0.0f);
}

void PrefsStore::setFloat(std::string_view key, float value) {
  auto it = floats_.find(key);
  if (it != floats_.end()) {
    // Bitwise, so -0 vs 0 counts as a change and NaN does not change forever.
    if (std::bit_cast<std::uint32_t>(it->second) == std::bit_cast<std::uint32_t>(value)) return;
    it->second = value;
  } else {
    floats_.emplace(std::string(key), value);
  }
  dirty_ = true;
}

bool PrefsStore::hasInt(std::string_view key) const {
  return ints_.find(key) != ints_.end();
}
bool PrefsStore::hasFloat(std::string_view key) const {
  return floats_.find(key) != floats_.end();
}

void PrefsStore::forEachInt(const std::function<void(const std::string&, int)>& visit) const {
  for (const auto& [k, v] : ints_) visit(k, v);
}

void PrefsStore::forEachFloat(const std::function<void(const std::string&, float)>& visit) const {
  for (const auto& [k, v] : floats_) visit(k, v);
}

// ---- the file's text --------------------------------------------------------------------------

namespace {

// Names a key for a message: JSON-quoted, so a key with control characters prints harmlessly.
std::string quoted(const std::string& key) {
  // The replace handler swaps invalid UTF-8 for a replacement character; the default handler would
  // throw while a message is being built.
  return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Expects a JSON integer; the caller checks that first. The library stores non-negative literals
// as unsigned, so 3000000000 is refused in the first branch, while -5 takes the signed path below.
std::optional<int> intFromJson(const json& j) {
  // An unsigned number beyond 63 bits must not be read as signed, where it would wrap.
  if (j.is_number_unsigned()) {
    const std::uint64_t n = j.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(n);
  }
  const std::int64_t n = j.get<std::int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(n);
}

}  // namespace

PrefsText parsePrefsText(const std::string& text) {
  PrefsText out;
  // With exceptions turned off, bad syntax comes back as a discarded value instead of a throw.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    out.failure = "not valid JSON";
    return out;
  }
  // The order of these tests matters: contains must succeed before the lookup, since operator[] on
  // a const object requires the key to exist.
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat) {
    out.failure = "not a preferences file";
    return out;
  }
  if (!doc.contains("version") || !doc["version"].is_number_integer() ||
      doc["version"].get<long long>() != kVersion) {
    out.failure = "unsupported version";
    return out;
  }

  // A missing section is not an error: that map stays empty and nothing is reported as dropped.
  if (doc.contains("ints")) {
    const json& js = doc["ints"];
    if (!js.is_object()) {
      out.dropped.push_back("\"ints\" (not an object)");
    } else {
      for (const auto& [k, v] : js.items()) {
        // A literal written as 5.0 is a floating-point number to the library, so it is dropped
        // here even though its value is whole.
        if (!v.is_number_integer()) {
          out.dropped.push_back("int " + quoted(k) + " (not an integer)");
        } else if (const std::optional<int> n = intFromJson(v)) {
          out.ints.emplace(k, *n);
        } else {
          out.dropped.push_back("int " + quoted(k) + " (out of range)");
        }
      }
    }
  }
  if (doc.contains("floats")) {
    const json& js = doc["floats"];
    if (!js.is_object()) {
      out.dropped.push_back("\"floats\" (not an object)");
    } else {
      for (const auto& [k, v] : js.items()) {
        if (const std::optional<float> f = floatFromJson(v))
          out.floats.emplace(k, *f);
        else
          out.dropped.push_back("float " + quoted(k) +
                                (v.is_number() ? " (out of range)" : " (not a number)"));
      }
    }
  }
  return out;
}

bool formatPrefsText(const IntMap& ints, const FloatMap& floats, std::string& text, std::string& error) {
  json doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  // Created up front so that an empty map is written as {}; a section left null would be reported
  // as dropped on the next load.
  doc["ints"] = json::object();
  doc["floats"] = json::object();
  for (const auto& [k, v] : ints) doc["ints"][k] = v;
  for (const auto& [k, v] : floats) doc["floats"][k] = floatToJson(v);
  try {
    // dump throws on invalid UTF-8 before the assignment takes place, so text keeps its earlier
    // content on failure.
    text = doc.dump(2) + "\n";
    return true;
  } catch (const json::exception& e) {
    // A key that is not valid UTF-8: a failed save rather than a crash, the old file kept.
    error = e.what();
    return false;
  }
}

// ---- FilePrefs ------------------------------------------------------------------------------

namespace {

// Follows symbolic links to the file they lead to, which need not exist yet. Empty, with `error`
// set, when the chain cannot be followed (a loop, an unreadable folder).
fs::path followLinks(fs::path p, std::string& error) {
  // The hop limit ends loops: with a pointing to b and b to a, the walk stops after 40 steps and
  // reports ELOOP. Only the last path component is followed here, as lstat itself resolves links
  // among the parent folders.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) return p;
      error = std::strerror(errno);
      return {};
    }
    if (!S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) {
      error = ec.message();
      return {};
    }
    // A relative link counts from the folder holding the link, not the working directory:
    // /d/prefs.json linking to x/p.json gives /d/x/p.json.
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  error = std::strerror(ELOOP);
  return {};
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// mkstemp's suffix: six letters or digits.
bool isTemporaryOf(const std::string& name, const std::string& store) {
  // For the store prefs.json this matches prefs.json.tmp-a1B2c3 but neither a longer suffix nor a
  // .corrupt- backup, so cleaning up cannot delete a backup.
  const std::string prefix = store + ".tmp-";
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

FilePrefs::FilePrefs(fs::path path) : path_(std::move(path)) {
  load();
}

void FilePrefs::load() {
  std::string error;
  target_ = followLinks(path_, error);
  if (target_.empty()) {
    target_ = path_;
    return leaveAlone(error);
  }
  // Done before looking at the store itself, so a temporary left by a crash during the very first
  // save is removed too.
  removeStrayTemporaries();

  struct stat st {};
  if (::stat(target_.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // first run
    return leaveAlone(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return leaveAlone(kindOf(st.st_mode));
  // Non-blocking, so a pipe swapped in since the stat cannot hang the start; checked again below.
  const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return leaveAlone(std::string("cannot open: ") + std::strerror(errno));
  // Checks the opened descriptor rather than the path, which may have come to name something else
  // since the stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return leaveAlone("not a regular file");
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::string("read error: ") + std::strerror(errno);
      break;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Text from an interrupted read must not reach the parser: cut short, it would look like a
  // broken store and be moved aside.
  if (!error.empty()) return leaveAlone(error);

  PrefsText parsed = parsePrefsText(text);
  if (!parsed.failure.empty()) return setAside(parsed.failure);
  ints() = std::move(parsed.ints);
  floats() = std::move(parsed.floats);
  // Memory now matches the file. This has to come before keepValid, which marks the store dirty
  // again to get the mended version written.
  markClean();
  if (!parsed.dropped.empty()) keepValid(text, parsed.dropped);
}

void FilePrefs::removeStrayTemporaries() const {
  const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string store = target_.filename().string();
  std::error_code ec;
  // Errors just end the scan, so a folder that does not exist yet is simply skipped.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isTemporaryOf(it->path().filename().string(), store)) continue;
    std::error_code kind;
    if (it->symlink_status(kind).type() == fs::file_type::regular) ::unlink(it->path().c_str());
  }
}

void FilePrefs::leaveAlone(const std::string& reason) {
  writable_ = false;
  std::cerr << "tessarin: preferences file " << path_ << " cannot be used (" << reason
            << "); leaving it as it is and keeping this run's progress in memory only\n";
}

fs::path FilePrefs::backupPath() const {
  const std::string base = target_.string() + ".corrupt-" + utcStamp();
  std::string name = base;
  std::error_code ec;
  // Looks at the link itself, so even a dangling link counts as a taken name. A second backup
  // within the same second gets the ending -2, the next -3.
  for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = base + "-" + std::to_string(n);
  return name;
}

void FilePrefs::setAside(const std::string& reason) {
  const fs::path backup = backupPath();
  std::error_code ec;
  // Renames the resolved file, so a link at path_ stays and the next save creates a new file where
  // it leads. The store is still clean here, so no file appears until a value is set.
  fs::rename(target_, backup, ec);
  if (ec) {
    writable_ = false;
    std::cerr << "tessarin: preferences file " << path_ << " is unreadable (" << reason
              << ") and could not be moved aside (" << ec.message()
              << "); starting from defaults and saving nothing this run\n";
    return;
  }
  std::cerr << "tessarin: preferences file " << path_ << " is unreadable (" << reason << "); moved it to "
            << backup << " and starting from defaults\n";
}

void FilePrefs::keepValid(const std::string& text, const std::vector<std::string>& dropped) {
  constexpr std::size_t kNamed = 8;  // a file of a thousand bad keys still gets one readable line
  std::string list;
  for (std::size_t i = 0; i < dropped.size() && i < kNamed; ++i) list += (i ? ", " : "") + dropped[i];
  // With ten dropped values the line names eight and ends with "and 2 more".
  if (dropped.size() > kNamed) list += " and " + std::to_string(dropped.size() - kNamed) + " more";

  // The original is copied, not moved: until the mended store replaces it, it is still the store.
  const fs::path backup = backupPath();
  std::string error;
  if (!write(backup, text, error)) {
    // Without a backup the file on disk is the only copy of the dropped values, and a flush would
    // replace it.
    writable_ = false;
    std::cerr << "tessarin: preferences file " << path_ << ": dropped " << list << "; could not back it up ("
              << error << "), so saving nothing this run\n";
    return;
  }
  markDirty();  // the next flush writes the store without the dropped values
  std::cerr << "tessarin: preferences file " << path_ << ": dropped " << list
            << "; kept every other value; the original is saved as " << backup << "\n";
}

void FilePrefs::flush() {
  if (!dirty() || !writable_) return;
  std::string text;
  std::string error;
  // Formatting comes first, so a bad key fails before the disk is touched; error holds the reason
  // from whichever step failed.
  if (!formatPrefsText(ints(), floats(), text, error) || !write(target_, text, error)) {
    // Stays dirty, so the next frame tries again; one message per run of failures.
    if (!failureReported_)
      std::cerr << "tessarin: could not save preferences to " << path_ << ": " << error << "\n";
    failureReported_ = true;
    return;
  }
  // Cleared on success so that a later run of failures is reported again.
  failureReported_ = false;
  markClean();
}

// Replaces a file whole: write a temporary, fsync it, then rename it over the destination. The
// sync must come before the rename, or a crash could leave the final name on incomplete content.
// Both destinations used here lie in target_'s folder, as does the temporary, so the rename never
// crosses file systems.
bool FilePrefs::write(const fs::path& to, const std::string& text, std::string& error) {
  const fs::path dir = to.has_parent_path() ? to.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }

  // The store's own name for the temporary, whatever file is written: the next start removes
  // what a crash leaves of either.
  std::string tmp = target_.string() + ".tmp-XXXXXX";
  // mkstemp creates the file and overwrites the X characters in place, so from here tmp holds the
  // real name.
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    error = std::string("cannot create a temporary file: ") + std::strerror(errno);
    return false;
  }
  const auto fail = [&](const char* what, bool closeFd) {
    // The message is built first because close and unlink may change errno.
    error = std::string(what) + ": " + std::strerror(errno);
    if (closeFd) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };

  const std::size_t half = text.size() / 2;
  if (!writeAll(fd, text.data(), half)) return fail("write failed", true);
  if (writeHook_) writeHook_();
  if (!writeAll(fd, text.data() + half, text.size() - half)) return fail("write failed", true);
  if (::fsync(fd) != 0) return fail("fsync failed", true);
  // Passes false because the descriptor must not be closed twice after a failed close; its number
  // may already belong to another file.
  if (::close(fd) != 0) return fail("close failed", false);
  if (::rename(tmp.c_str(), to.c_str()) != 0) return fail("rename failed", false);

  // Make the rename itself durable; failing here loses nothing already on disk.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// ---- path -----------------------------------------------------------------------------------

fs::path defaultPrefsPath(const char* optionPath) {
  // Null and empty both mean not given, and the same holds for the environment variables below. A
  // given path is used as it stands, without adding a file name.
  if (optionPath && *optionPath) return optionPath;
  if (const char* env = std::getenv("TESSARIN_PREFS"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "tessarin" / "prefs.json";
  fs::path home;
  // HOME wins over the password database, so a run can be pointed at another home folder. If
  // neither gives one, home stays empty and the result is relative to the working directory.
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home / ".local" / "share" / "tessarin" / "prefs.json";
}

}  // namespace tess::engine
