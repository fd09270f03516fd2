#include "engine/prefs_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace tess::engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kFormat = "tessarin-prefs";
constexpr int kVersion = 1;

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
  return static_cast<double>(v);  // widening is exact; the shortest double text reads back the same
}

std::optional<float> floatFromJson(const json& j) {
  if (j.is_number()) {
    const double d = j.get<double>();
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
  }
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-inf") return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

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
  return lookup(ints_, key).value_or(0);
}

void PrefsStore::setInt(std::string_view key, int value) {
  auto it = ints_.find(key);
  if (it != ints_.end()) {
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

// ---- FilePrefs ------------------------------------------------------------------------------

FilePrefs::FilePrefs(fs::path path) : path_(std::move(path)) {
  load();
}

void FilePrefs::load() {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path_, ec);
  if (ec || st.type() == fs::file_type::not_found) return;  // first run
  if (!fs::is_regular_file(fs::status(path_, ec))) return setAside("not a regular file");

  std::ifstream in(path_, std::ios::binary);
  if (!in) return setAside(std::string("cannot open: ") + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return setAside("read error");

  const json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) return setAside("not valid JSON");
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat)
    return setAside("not a preferences file");
  if (!doc.contains("version") || !doc["version"].is_number_integer() ||
      doc["version"].get<long long>() != kVersion)
    return setAside("unsupported version");

  IntMap loadedInts;
  FloatMap loadedFloats;
  if (doc.contains("ints")) {
    const json& js = doc["ints"];
    if (!js.is_object()) return setAside("\"ints\" is not an object");
    for (const auto& [k, v] : js.items()) {
      if (!v.is_number_integer()) return setAside("int \"" + k + "\" is not an integer");
      const long long n = v.get<long long>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return setAside("int \"" + k + "\" is out of range");
      loadedInts.emplace(k, static_cast<int>(n));
    }
  }
  if (doc.contains("floats")) {
    const json& js = doc["floats"];
    if (!js.is_object()) return setAside("\"floats\" is not an object");
    for (const auto& [k, v] : js.items()) {
      const std::optional<float> f = floatFromJson(v);
      if (!f) return setAside("float \"" + k + "\" is not a float");
      loadedFloats.emplace(k, *f);
    }
  }
  ints() = std::move(loadedInts);
  floats() = std::move(loadedFloats);
  markClean();
}

void FilePrefs::setAside(const std::string& reason) {
  const std::string base = path_.string() + ".corrupt-" + utcStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    writable_ = false;
    std::cerr << "tessarin: preferences file " << path_ << " is unreadable (" << reason
              << ") and could not be moved aside (" << ec.message()
              << "); starting from defaults and saving nothing this run\n";
    return;
  }
  std::cerr << "tessarin: preferences file " << path_ << " is unreadable (" << reason << "); moved it to "
            << fs::path(target) << " and starting from defaults\n";
}

void FilePrefs::flush() {
  if (!dirty() || !writable_) return;
  json doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  doc["ints"] = json::object();
  doc["floats"] = json::object();
  for (const auto& [k, v] : ints()) doc["ints"][k] = v;
  for (const auto& [k, v] : floats()) doc["floats"][k] = floatToJson(v);

  std::string error;
  std::string text;
  try {
    text = doc.dump(2) + "\n";
  } catch (const json::exception& e) {
    // A key that is not valid UTF-8 cannot go into JSON; report it like any failed save rather
    // than crash, and keep the old file.
    error = e.what();
  }
  if (text.empty() || !write(text, error)) {
    // Stays dirty, so the next frame tries again; one message per run of failures.
    if (!failureReported_)
      std::cerr << "tessarin: could not save preferences to " << path_ << ": " << error << "\n";
    failureReported_ = true;
    return;
  }
  failureReported_ = false;
  markClean();
}

bool FilePrefs::write(const std::string& text, std::string& error) {
  const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }

  std::string tmp = path_.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    error = std::string("cannot create a temporary file: ") + std::strerror(errno);
    return false;
  }
  const auto fail = [&](const char* what, bool closeFd) {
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
  if (::close(fd) != 0) return fail("close failed", false);
  if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename failed", false);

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
  if (optionPath && *optionPath) return optionPath;
  if (const char* env = std::getenv("TESSARIN_PREFS"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "tessarin" / "prefs.json";
  fs::path home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home / ".local" / "share" / "tessarin" / "prefs.json";
}

}  // namespace tess::engine
