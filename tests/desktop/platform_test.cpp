#include "desktop/platform.h"

#include <gtest/gtest.h>

namespace tess::desktop {
namespace {

TEST(Platform, OnlyWebAddressesAreOpened) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/store/apps/details?id=a.b", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/x", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=a.b", false},
      {"ftp://example.org", false},
      {"/usr/bin/xterm", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/\"; rm -rf ~", false},
      {"https://-option", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(isWebAddress(url), ok) << url;
}

TEST(Platform, RefusedAddressesNeverReachTheOpener) {
  std::vector<std::string> opened;
  DesktopPlatform platform(
      [&](const std::string& u) {
        opened.push_back(u);
        return true;
      },
      [](const std::string&) { return true; });
  platform.openUrl("file:///etc/passwd");
  platform.openUrl("https://example.org/dev?id=x");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.org/dev?id=x");
}

TEST(Platform, ShareCopiesSubjectAndTextToTheClipboard) {
  std::string clipboard;
  DesktopPlatform platform([](const std::string&) { return true; },
                           [&](const std::string& t) {
                             clipboard = t;
                             return true;
                           });
  // Subject and text are joined by one line break.
  platform.share("Tessarin", "https://example.org/store");
  EXPECT_EQ(clipboard, "Tessarin\nhttps://example.org/store");
  // The window says so, once.
  EXPECT_EQ(platform.takeNote(), "Link copied");
  EXPECT_EQ(platform.takeNote(), "");
}

TEST(Platform, AShareThatFailsSaysSoOnTheScreen) {
  DesktopPlatform platform([](const std::string&) { return true; }, [](const std::string&) { return false; });
  // No note exists before the first share, so the message below comes from the failed copy.
  EXPECT_EQ(platform.takeNote(), "");
  platform.share("Tessarin", "https://example.org/store");
  EXPECT_EQ(platform.takeNote(), "Could not copy the link");
}

}  // namespace
}  // namespace tess::desktop
