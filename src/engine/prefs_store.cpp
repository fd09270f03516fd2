#include "engine/prefs_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

// The length of the UTF-8 sequence at `at`, or 0 when it is not one JSON may hold (an overlong
// form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8Length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned b = byte(at + i);
    if (b < (i == 1 ? low : 0x80u) || b > (i == 1 ? high : 0xBFu)) return 0;
  }
  return length;
}

void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Names a key the reader cannot hold as the file spells it; control characters and bytes that
// are not UTF-8 show as \xNN, so the message prints harmlessly.
std::string asWritten(std::string_view raw) {
  std::string out = "\"";
  for (std::size_t i = 0; i < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[i]);
    const std::size_t n = utf8Length(raw, i);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      ++i;
    } else {
      out.append(raw, i, n);
      i += n;
    }
  }
  return out + "\"";
}

struct NotJson {};

// A string of the file: `value` when the reader can hold it; otherwise `fault` says why not.
struct JsonString {
  std::string value;
  std::string_view raw;  // as written, between the quotes
  const char* fault = nullptr;
};

// JSON's grammar, strictly, but a string or a number the reader cannot hold (a bad escape, bytes
// that are not UTF-8, a number beyond double range) is still read past and handed on, so that the
// store drops that one value rather than the whole file. Text that breaks the grammar throws
// NotJson. Values nested in what the store does not read are checked without recursion, so no
// depth of nesting can exhaust the stack.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte-order mark, as some editors write
  }

  // Whether the next token starts with `c`.
  bool at(char c) {
    skipSpace();
    return next(c);
  }
  bool atNumber() {
    return at('-') || (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])));
  }
  bool atEnd() {
    skipSpace();
    return pos_ == s_.size();
  }

  // The members of the object that comes next: `member(key)` reads each value.
  template <class Member>
  void object(Member&& member) {
    expect('{');
    if (at('}')) {
      ++pos_;
      return;
    }
    do {
      const JsonString key = string();
      expect(':');
      member(key);
    } while (comma());
    expect('}');
  }

  JsonString string() {
    expect('"');
    JsonString out;
    const std::size_t start = pos_;
    const auto fault = [&](const char* why) {
      if (!out.fault) out.fault = why;
    };
    for (;;) {
      if (pos_ >= s_.size()) throw NotJson{};
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') break;
      if (c == '\\') {
        if (++pos_ >= s_.size()) throw NotJson{};
        if (!escape(out.value)) fault("bad escape");
      } else if (c < 0x20) {
        fault("control character");
        ++pos_;
      } else if (const std::size_t n = utf8Length(s_, pos_); n > 0) {
        out.value.append(s_, pos_, n);
        pos_ += n;
      } else {
        fault("not UTF-8");
        ++pos_;
      }
    }
    out.raw = s_.substr(start, pos_ - start);
    ++pos_;
    return out;
  }

  // The next number as written.
  std::string_view number() {
    skipSpace();
    const std::size_t start = pos_;
    if (next('-')) ++pos_;
    if (next('0'))
      ++pos_;
    else
      digits();
    if (next('.')) {
      ++pos_;
      digits();
    }
    if (next('e') || next('E')) {
      ++pos_;
      if (next('+') || next('-')) ++pos_;
      digits();
    }
    return s_.substr(start, pos_ - start);
  }

  void skipValue() {
    std::vector<char> closing;  // the brackets still open, innermost last
    for (;;) {
      if (at('{') || at('[')) {
        const char close = s_[pos_++] == '{' ? '}' : ']';
        if (!at(close)) {
          closing.push_back(close);
          if (close == '}') memberKey();
          continue;
        }
        ++pos_;
      } else {
        skipScalar();
      }
      // A value ended: close what ends with it, up to the next member or element.
      for (;;) {
        if (closing.empty()) return;
        if (comma()) {
          if (closing.back() == '}') memberKey();
          break;
        }
        expect(closing.back());
        closing.pop_back();
      }
    }
  }

 private:
  bool next(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  void expect(char c) {
    if (!at(c)) throw NotJson{};
    ++pos_;
  }
  bool comma() {
    if (!at(',')) return false;
    ++pos_;
    return true;
  }
  void digits() {
    const std::size_t from = pos_;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ == from) throw NotJson{};
  }
  void memberKey() {
    string();
    expect(':');
  }
  void skipScalar() {
    if (at('"')) {
      string();
      return;
    }
    if (atNumber()) {
      number();
      return;
    }
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(pos_).starts_with(word)) {
        pos_ += word.size();
        return;
      }
    }
    throw NotJson{};
  }

  // Four hex digits at the reading position, consumed; nothing is consumed when they are not.
  std::optional<unsigned> hex4() {
    if (s_.size() - pos_ < 4) return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto c = static_cast<unsigned char>(s_[pos_ + i]);
      if (!std::isxdigit(c)) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    pos_ += 4;
    return v;
  }

  // The escape after a backslash, appended to `out`; false when it is not one JSON can hold.
  bool escape(std::string& out) {
    const char e = s_[pos_++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::optional<unsigned> cp = hex4();
    if (!cp || (*cp >= 0xDC00 && *cp <= 0xDFFF)) return false;
    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
      // Only a low surrogate may follow; anything else is read again as itself.
      const std::size_t pair = pos_;
      if (!s_.substr(pos_).starts_with("\\u")) return false;
      pos_ += 2;
      const std::optional<unsigned> low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        pos_ = pair;
        return false;
      }
      cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
    }
    appendUtf8(out, *cp);
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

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

// A value in "ints" or "floats": JSON when the reader can hold it, else discarded.
struct Value {
  json held;
  bool beyondDouble = false;
};

Value readValue(Reader& in) {
  if (in.at('"')) {
    JsonString s = in.string();
    return {s.fault ? json(json::value_t::discarded) : json(std::move(s.value))};
  }
  if (in.atNumber()) {
    // The JSON library reads the number: integers, unsigned ones and doubles as the writer has
    // them. It refuses only what is beyond double range.
    const std::string_view text = in.number();
    json n = json::parse(text.begin(), text.end(), nullptr, false);
    const bool beyond = n.is_discarded();
    return {std::move(n), beyond};
  }
  in.skipValue();  // true, false, null, an array or an object: neither section holds one
  return {json(json::value_t::discarded)};
}

// Why a value cannot be an int of the store, or nullptr when `value` holds it.
const char* asInt(const Value& v, int& value) {
  if (v.beyondDouble) return "out of range";
  if (!v.held.is_number_integer()) return "not an integer";
  const std::optional<int> n = intFromJson(v.held);
  if (!n) return "out of range";
  value = *n;
  return nullptr;
}

const char* asFloat(const Value& v, float& value) {
  const std::optional<float> f = floatFromJson(v.held);
  if (!f) return v.beyondDouble || v.held.is_number() ? "out of range" : "not a number";
  value = *f;
  return nullptr;
}

// Reads a store's object into a PrefsText. A key given twice in one object (or in either of two
// "ints" or "floats" objects, read as one) is named once, and the last value the reader can hold
// wins, as other JSON readers would have it.
class StoreReader {
 public:
  explicit StoreReader(PrefsText& out) : out_(out) {}

  void read(Reader& in) {
    in.object([&](const JsonString& key) {
      const bool isSection = key.value == "ints" || key.value == "floats";
      if (!sound("", key, isSection ? "repeated; read as one" : kLastKept)) return in.skipValue();
      if (key.value == "format") {
        formatOk = false;
        if (!in.at('"'))
          in.skipValue();
        else if (const JsonString format = in.string(); !format.fault)
          formatOk = format.value == kFormat;
      } else if (key.value == "version") {
        // Only the integer 1; 1.0, 1e0 and a different number are other versions.
        versionOk = false;
        if (!in.atNumber())
          in.skipValue();
        else
          versionOk = in.number() == "1";
      } else if (isSection) {
        if (!in.at('{')) {
          in.skipValue();
          out_.dropped.push_back(quoted(key.value) + " (not an object)");
        } else if (key.value == "ints") {
          section(in, "int ", out_.ints, asInt);
        } else {
          section(in, "float ", out_.floats, asFloat);
        }
      } else {
        in.skipValue();
      }
    });
  }

  bool formatOk = false;
  bool versionOk = false;

 private:
  static constexpr const char* kLastKept = "repeated; the last valid value kept";

  // Names a key that cannot be read, or that comes a second time (`kind` is "int ", "float " or
  // "" for the store's own members); true when its value is to be read.
  bool sound(const std::string& kind, const JsonString& key, const char* repeated) {
    if (key.fault) {
      out_.dropped.push_back(kind + asWritten(key.raw) + " (" + key.fault + ")");
      return false;
    }
    if (++seen_[{kind, key.value}] == 2)
      out_.dropped.push_back(kind + quoted(key.value) + " (" + repeated + ")");
    return true;
  }

  template <class Map, class ReadOne>
  void section(Reader& in, const std::string& kind, Map& map, ReadOne readOne) {
    in.object([&](const JsonString& key) {
      const Value value = readValue(in);
      if (!sound(kind, key, kLastKept)) return;
      typename Map::mapped_type v{};
      if (const char* why = readOne(value, v))
        out_.dropped.push_back(kind + quoted(key.value) + " (" + why + ")");
      else
        map[key.value] = v;
    });
  }

  PrefsText& out_;
  std::map<std::pair<std::string, std::string>, int> seen_;  // times each key came, by kind
};

}  // namespace

PrefsText parsePrefsText(const std::string& text) {
  PrefsText out;
  Reader in(text);
  StoreReader store(out);
  bool isObject = false;
  const auto failed = [](const char* why) {
    PrefsText failure;
    failure.failure = why;
    return failure;
  };
  try {
    isObject = in.at('{');
    if (isObject)
      store.read(in);
    else
      in.skipValue();
    if (!in.atEnd()) throw NotJson{};
  } catch (const NotJson&) {
    return failed("not valid JSON");
  }
  if (!isObject || !store.formatOk) return failed("not a preferences file");
  if (!store.versionOk) return failed("unsupported version");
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

FilePrefs::~FilePrefs() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

void FilePrefs::load() {
  std::string error;
  target_ = followLinks(path_, error);
  if (target_.empty()) {
    target_ = path_;
    return leaveAlone(error);
  }
  if (!takeLock()) return readInUse();
  removeStrayTemporaries();

  const std::optional<std::string> text = readStore(error);
  if (!text) {
    if (!error.empty()) leaveAlone(error);
    return;  // else the first run
  }
  PrefsText parsed = parsePrefsText(*text);
  if (!parsed.failure.empty()) return setAside(parsed.failure);
  ints() = std::move(parsed.ints);
  floats() = std::move(parsed.floats);
  markClean();
  if (!parsed.dropped.empty()) keepValid(*text, parsed.dropped);
}

bool FilePrefs::takeLock() {
  const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Read-only and non-blocking: a lock file we may not write, or a pipe put in its place, still
  // serves and cannot hang the start.
  const std::string lock = target_.string() + ".lock";
  lockFd_ = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (lockFd_ < 0) return true;
  int locked = 0;
  do {
    locked = ::flock(lockFd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return true;
  const bool held = errno == EWOULDBLOCK;
  ::close(lockFd_);
  lockFd_ = -1;
  return !held;
}

void FilePrefs::readInUse() {
  writable_ = false;
  std::cerr << "tessarin: preferences file " << path_
            << " is in use by another game; reading it, but keeping this run's progress in memory only\n";
  std::string error;
  if (const std::optional<std::string> text = readStore(error)) {
    PrefsText parsed = parsePrefsText(*text);
    ints() = std::move(parsed.ints);
    floats() = std::move(parsed.floats);
  }
}

std::optional<std::string> FilePrefs::readStore(std::string& error) const {
  struct stat st {};
  if (::stat(target_.c_str(), &st) != 0) {
    if (errno != ENOENT) error = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = kindOf(st.st_mode);
    return std::nullopt;
  }
  // Non-blocking, so a pipe swapped in since the stat cannot hang the start; checked again below.
  const int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return std::nullopt;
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
  if (!error.empty()) return std::nullopt;
  return text;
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
