#pragma once
// Outbound web addresses. Menus receive their addresses ready-built from the game's settings;
// this is the last gate before the platform opens one.
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace tess::frontend {

// Only secure addresses leave the game: anything else (a plain http link, a file path, a
// custom scheme) is dropped rather than handed to the platform's browser.
inline bool isSecureAddress(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return url.size() > kScheme.size() && url.substr(0, kScheme.size()) == kScheme;
}

inline void openSecureAddress(Engine& engine, const std::string& url) {
  if (isSecureAddress(url)) engine.platform().openUrl(url);
}

}  // namespace tess::frontend
