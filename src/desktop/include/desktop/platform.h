#pragma once
// Host services on the desktop: web links open in the browser, sharing copies the subject and
// text to the clipboard and leaves a note for the window to show, since nothing else on the
// screen says that anything happened.
#include <functional>
#include <string>
#include <utility>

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

  // The note the last share left ("Link copied", or why not), once; empty when there is none.
  std::string takeNote() { return std::exchange(note_, {}); }

 private:
  Opener opener_;
  Clipboard clipboard_;
  std::string note_;
};

}  // namespace tess::desktop
