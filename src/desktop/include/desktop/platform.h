#pragma once
// Host services on the desktop: web links open in the browser, sharing copies the subject and
// text to the clipboard.
#include <functional>
#include <string>

#include "platform/engine.h"

namespace tess::desktop {

// Only plain http and https addresses may reach the system's URL handler: anything else
// (file:, javascript:, a custom scheme, control characters) could start a local program.
bool isWebAddress(const std::string& url);

// What share() puts on the clipboard.
std::string shareText(const std::string& subject, const std::string& text);

class DesktopPlatform final : public PlatformServices {
 public:
  using Opener = std::function<bool(const std::string& url)>;
  using Clipboard = std::function<bool(const std::string& text)>;
  // Defaults: SDL_OpenURL and SDL_SetClipboardText.
  DesktopPlatform(Opener opener = {}, Clipboard clipboard = {});

  void openUrl(const std::string& url) override;
  void share(const std::string& subject, const std::string& text) override;

 private:
  Opener opener_;
  Clipboard clipboard_;
};

}  // namespace tess::desktop
