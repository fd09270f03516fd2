#pragma once
// The game's outbound addresses: the store's host, the game's package identifier, the
// developer's published name and the two promoted games' identifiers, read from
// data/settings.json. Menus get the built addresses; they never read files themselves.
#include <filesystem>
#include <string>
#include <string_view>

namespace tess::content {

struct Settings {
  std::string storeHost = "store.example.com";  // a bare host name; addresses are always https
  std::string packageId = "com.example.tessarin";
  std::string developerName = "Example Games";
  std::string quillmoorId = "com.example.quillmoor";
  std::string tandravelId = "com.example.tandravel";

  std::string storePage() const;      // rate, and the text that share sends
  std::string developerPage() const;  // more games
  std::string quillmoorPage() const;
  std::string tandravelPage() const;
};

// A load either succeeds (error empty) or falls back to the default settings as a whole and
// says why, so a half-valid file never mixes with the defaults.
struct SettingsLoad {
  Settings settings;
  std::string error;
  bool ok() const { return error.empty(); }
};

// `source` names the input in messages.
SettingsLoad parseSettings(std::string_view json, std::string_view source = "settings");
SettingsLoad loadSettings(const std::filesystem::path& file);

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), byte by byte.
std::string percentEncode(std::string_view text);

// "store.example.com" or "https://store.example.com/" give "store.example.com" (lower case);
// any other scheme, a port, a path, credentials or a malformed name give an empty string and
// the reason in `why`.
std::string normaliseStoreHost(std::string_view host, std::string* why = nullptr);

// https://<host>/store/apps/details?id=<id> and https://<host>/store/apps/developer?id=<name>.
std::string storeDetailsAddress(std::string_view host, std::string_view packageId);
std::string storeDeveloperAddress(std::string_view host, std::string_view developerName);

}  // namespace tess::content
