/*
 * Reads the store settings from JSON and builds the web addresses of the store pages from them.
 * Loading is all or nothing: the first fault gives up the whole file, and the result then carries
 * an error text beside default settings. The host is checked and normalised while parsing, because
 * the address builders insert it unchanged and encode just the id.
 */
#include "content/settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "boards/read_file.h"

namespace tess::content {
namespace {

// Spelled-out ASCII ranges keep the answer independent of the locale, and bytes of 0x80 and above
// fail, so UTF-8 text is encoded byte by byte.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string address(std::string_view host, std::string_view path, std::string_view id) {
  return "https://" + std::string(host) + std::string(path) + "?id=" + percentEncode(id);
}

// Leaves load.settings at its defaults, so nothing from a half-read file gets through.
SettingsLoad rejected(std::string_view source, const std::string& reason) {
  SettingsLoad load;
  load.error = std::string(source) + ": " + reason + "; using the default store addresses";
  return load;
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The cast to unsigned matters where char is signed: a byte such as 0xC3 would otherwise be
  // negative and index before kHex. As it is, 0xC3 gives digits 12 and 3, "%C3", and a space gives
  // "%20".
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

// Returns the bare lower-case host, or an empty string on failure, with the reason in `why` unless
// that is null. An accepted host is never empty, so the two cannot be confused.
std::string normaliseStoreHost(std::string_view host, std::string* why) {
  const auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return std::string();
  };
  constexpr std::string_view kHttps = "https://";
  std::string name(host);
  // Lower-casing comes before the prefix test, so a scheme in capitals is recognised too.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  if (name.starts_with(kHttps)) {
    name.erase(0, kHttps.size());
    // One closing slash is dropped, and just after a scheme; any other slash fails the character
    // check below.
    if (name.ends_with('/')) name.pop_back();
  } else if (name.find("://") != std::string::npos || name.find(':') != std::string::npos) {
    // Covers http://, other schemes and a bare name with a port.
    return fail("the store host must be an https host name");
  }
  if (name.empty()) return fail("the store host is empty");
  if (name.size() > 253) return fail("the store host is longer than 253 characters");
  // Dot-separated labels of letters, digits and inner hyphens: nothing that could add a port,
  // credentials, a path or a query to the address.
  std::size_t labelStart = 0;
  // Runs one step past the last character so that the final label is closed as well. For "a.b"
  // labels close at 1 and 3; for "a." the second has length 0 and is refused.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.') {
      const std::size_t length = i - labelStart;
      // Must precede the hyphen test, which reads name[i - 1] and would underflow for a leading
      // dot.
      if (length == 0) return fail("the store host has an empty label");
      if (length > 63) return fail("the store host has a label longer than 63 characters");
      if (name[labelStart] == '-' || name[i - 1] == '-')
        return fail("a label of the store host starts or ends with '-'");
      labelStart = i + 1;
      continue;
    }
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return fail("the store host may hold only letters, digits, '-' and '.'");
  }
  return name;
}

std::string storeDetailsAddress(std::string_view host, std::string_view packageId) {
  return address(host, "/store/apps/details", packageId);
}

std::string storeDeveloperAddress(std::string_view host, std::string_view developerName) {
  return address(host, "/store/apps/developer", developerName);
}

std::string Settings::storePage() const {
  return storeDetailsAddress(storeHost, packageId);
}
std::string Settings::developerPage() const {
  return storeDeveloperAddress(storeHost, developerName);
}
std::string Settings::quillmoorPage() const {
  return storeDetailsAddress(storeHost, quillmoorId);
}
std::string Settings::tandravelPage() const {
  return storeDetailsAddress(storeHost, tandravelId);
}

SettingsLoad parseSettings(std::string_view json, std::string_view source) {
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return rejected(source, "not valid JSON");
  if (!doc.is_object()) return rejected(source, "expected a JSON object");

  Settings settings;
  // Each key points into the local `settings`, so a match writes straight to its member, and a key
  // absent from the file keeps its default.
  const std::pair<const char*, std::string*> fields[] = {{"storeHost", &settings.storeHost},
                                                         {"packageId", &settings.packageId},
                                                         {"developerName", &settings.developerName},
                                                         {"quillmoorId", &settings.quillmoorId},
                                                         {"tandravelId", &settings.tandravelId}};
  for (const auto& item : doc.items()) {
    // Named copies, not a structured binding: clang 14 cannot capture those in a lambda.
    const std::string& key = item.key();
    const auto& value = item.value();
    const auto field =
        std::find_if(std::begin(fields), std::end(fields), [&key](const auto& f) { return key == f.first; });
    if (field == std::end(fields)) return rejected(source, "unknown key \"" + key + "\"");
    if (!value.is_string()) return rejected(source, "\"" + key + "\" must be a string");
    std::string text = value.get<std::string>();
    if (text.empty()) return rejected(source, "\"" + key + "\" is empty");
    *field->second = std::move(text);
  }
  std::string why;
  // Done after the loop, so the host is checked whether it came from the file or is the default.
  settings.storeHost = normaliseStoreHost(settings.storeHost, &why);
  if (settings.storeHost.empty()) return rejected(source, why);

  SettingsLoad load;
  load.settings = std::move(settings);
  return load;
}

// An unreadable file is reported the same way as a malformed one, through the error text and with
// default settings.
SettingsLoad loadSettings(const std::filesystem::path& file) {
  const std::optional<std::string> text = boards::readFile(file);
  if (!text) return rejected(file.string(), "cannot be read");
  return parseSettings(*text, file.string());
}

}  // namespace tess::content
