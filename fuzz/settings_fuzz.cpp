// The settings file, from which the menus build the only addresses the game opens: whatever it
// holds, a load gives https addresses on one plain host, or the defaults and a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/settings.h"

namespace {

bool plainHttps(const std::string& address, const std::string& host) {
  const std::string prefix = "https://" + host + "/";
  if (address.rfind(prefix, 0) != 0) return false;
  for (const char c : address)
    if (c <= ' ' || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tess::content;
  const SettingsLoad load =
      parseSettings(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  const Settings& s = load.settings;
  const std::string host = normaliseStoreHost(s.storeHost);
  if (host.empty()) std::abort();
  for (const std::string& address : {s.storePage(), s.developerPage(), s.quillmoorPage(), s.tandravelPage()})
    if (!plainHttps(address, host)) std::abort();
  return 0;
}
