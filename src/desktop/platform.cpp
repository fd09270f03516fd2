/*
 * Opens web addresses and shares text by way of the clipboard, through two callables that fall
 * back to SDL. An address reaches the opener only after passing the check for web addresses.
 * Sharing records its outcome in a note as well as on the error stream, whether or not the copy
 * worked.
 */
#include "desktop/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <iostream>

namespace tess::desktop {

bool isWebAddress(const std::string& url) {
  std::string lower(url.size(), '\0');
  // Only the scheme test uses this lower-case copy, so a scheme in capitals passes too. The
  // unsigned char parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(url.begin(), url.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (url.size() <= rest) return false;  // a host is needed
  // Reading url[rest] relies on the length check above, which turns away a bare scheme.
  if (url[rest] == '/' || url[rest] == '-') return false;
  // No spaces, quotes or control bytes: the address reaches a system handler as one word.
  return std::all_of(url.begin(), url.end(), [](unsigned char c) {
    // Bytes above 0x7f pass, so UTF-8 text in an address is accepted.
    return c > 0x20 && c != 0x7f && c != '"' && c != '\'' && c != '`' && c != '\\' && c != '<' && c != '>';
  });
}

std::string shareText(const std::string& subject, const std::string& text) {
  return subject + "\n" + text;
}

DesktopPlatform::DesktopPlatform(Opener opener, Clipboard clipboard)
    : opener_(std::move(opener)), clipboard_(std::move(clipboard)) {
  // SDL_OpenURL returns 0 on success, hence the comparison that turns it into true.
  if (!opener_) opener_ = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
  if (!clipboard_)
    clipboard_ = [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
}

void DesktopPlatform::openUrl(const std::string& url) {
  if (!isWebAddress(url)) {
    std::cerr << "tessarin: refusing to open '" << url << "': only http and https addresses are opened\n";
    return;
  }
  if (!opener_(url)) std::cerr << "tessarin: could not open " << url << ": " << SDL_GetError() << "\n";
}

void DesktopPlatform::share(const std::string& subject, const std::string& text) {
  if (clipboard_(shareText(subject, text))) {
    std::cerr << "tessarin: copied to the clipboard: " << subject << "\n";
    note_ = "Link copied";
  } else {
    std::cerr << "tessarin: could not copy to the clipboard: " << SDL_GetError() << "\n";
    note_ = "Could not copy the link";
  }
}

}  // namespace tess::desktop
