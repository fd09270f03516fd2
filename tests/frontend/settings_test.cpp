/*
 * Follows a settings text on its way to finished store addresses: percent-encoding of one value,
 * normalising of the host name, parsing over defaults, and the https test on an address. The small
 * helpers are checked alone first, then parseSettings and loadSettings show their combined effect
 * through the page methods of Settings. A failed load is expected to hold both an error text and
 * the default settings, so the settings stay usable whether or not ok() is true. The tests share
 * no state and can run in any order.
 */
#include "content/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/links.h"

namespace tess::content {
namespace {

TEST(PercentEncode, KeepsUnreservedAndEncodesEverythingElse) {
  // Encoding works on bytes, not characters: the accented letter is two UTF-8 bytes and so gives
  // two escapes, %C3%A9, with upper-case hex digits. The case with a zero byte passes its length,
  // 3, because a plain literal would end the string at that byte and the test would see just "x".
  const std::pair<std::string, std::string> cases[] = {{"com.example.tessarin", "com.example.tessarin"},
                                                       {"A-z_0.9~", "A-z_0.9~"},
                                                       {"Example Games", "Example%20Games"},
                                                       {"a&b=c?d#e/f+g%h", "a%26b%3Dc%3Fd%23e%2Ff%2Bg%25h"},
                                                       {"Caf\xC3\xA9", "Caf%C3%A9"},
                                                       {std::string("x\0y", 3), "x%00y"},
                                                       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(percentEncode(in), out) << in;
}

TEST(StoreHost, AcceptsPlainAndHttpsHostNames) {
  // Accepted spellings all reduce to the bare lower-case name, so the scheme and a single closing
  // slash are dropped. A slash followed by more text is a path, which the next test expects to be
  // refused.
  const std::pair<const char*, const char*> cases[] = {{"store.example.com", "store.example.com"},
                                                       {"Store.Example.COM", "store.example.com"},
                                                       {"https://store.example.com", "store.example.com"},
                                                       {"https://store.example.com/", "store.example.com"},
                                                       {"a-b.c1.example", "a-b.c1.example"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(normaliseStoreHost(in), out) << in;
}

TEST(StoreHost, RejectsOtherSchemesAndAnythingButAName) {
  for (const char* host :
       {"http://store.example.com", "ftp://store.example.com", "javascript:alert(1)",
        "store.example.com:8080", "https://store.example.com/path", "user@store.example.com",
        "store.example.com/evil?x=", "store..example.com", ".example.com", "-store.example.com",
        "store-.example.com", "store example.com", "", "https://", "store.example.com#frag"}) {
    // Declared inside the loop so that a reason left by the previous host can't satisfy the check
    // for this one. An empty result is the failure signal, and the reason must come with it.
    std::string why;
    EXPECT_EQ(normaliseStoreHost(host, &why), "") << host;
    EXPECT_FALSE(why.empty()) << host;
  }
}

TEST(Settings, BuildsStoreAndDeveloperAddresses) {
  const SettingsLoad load = parseSettings(R"({
    "storeHost": "https://Shop.Example.org/",
    "packageId": "org.example.game",
    "developerName": "Ana & Bo Games",
    "quillmoorId": "org.example.quill",
    "tandravelId": "org.example.tandra"
  })");
  ASSERT_TRUE(load.ok()) << load.error;
  const Settings& s = load.settings;
  EXPECT_EQ(s.storePage(), "https://shop.example.org/store/apps/details?id=org.example.game");
  // The name is one query value, so its spaces become %20 and its ampersand %26. Left as it is,
  // the ampersand would end the id parameter after "Ana ".
  EXPECT_EQ(s.developerPage(), "https://shop.example.org/store/apps/developer?id=Ana%20%26%20Bo%20Games");
  EXPECT_EQ(s.quillmoorPage(), "https://shop.example.org/store/apps/details?id=org.example.quill");
  EXPECT_EQ(s.tandravelPage(), "https://shop.example.org/store/apps/details?id=org.example.tandra");
}

TEST(Settings, MissingKeysKeepTheirDefaults) {
  // Just one key is given, so the host in the address below can come from nowhere but the
  // defaults.
  const SettingsLoad load = parseSettings(R"({"packageId": "org.example.other"})");
  ASSERT_TRUE(load.ok()) << load.error;
  EXPECT_EQ(load.settings.storePage(), "https://store.example.com/store/apps/details?id=org.example.other");
  EXPECT_EQ(load.settings.developerName, Settings{}.developerName);
}

TEST(Settings, BadInputFallsBackToTheDefaultsWithAReason) {
  // Reasons are matched as fragments of the error. Key names are case-sensitive, which is why
  // "storehost" counts as unknown. The last two rows pair a bad host with a good packageId: the
  // whole input must be dropped, and keeping "org.x" would fail the packageId check below.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"storeHost\": ", "not valid JSON"},
      {"[1, 2]", "expected a JSON object"},
      {R"({"storehost": "a.example"})", "unknown key \"storehost\""},
      {R"({"packageId": 7})", "\"packageId\" must be a string"},
      {R"({"developerName": ""})", "\"developerName\" is empty"},
      {R"({"storeHost": "http://store.example.com", "packageId": "org.x"})", "https"},
      {R"({"storeHost": "store.example.com/phish?id=", "packageId": "org.x"})", "only letters"}};
  const Settings defaults;
  for (const auto& [json, reason] : cases) {
    const SettingsLoad load = parseSettings(json, "my.json");
    EXPECT_FALSE(load.ok()) << json;
    // The second argument of parseSettings names the source and must appear in front of the
    // reason.
    EXPECT_NE(load.error.find("my.json: "), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(reason), std::string::npos) << load.error;
    EXPECT_EQ(load.settings.storePage(), defaults.storePage()) << json;
    EXPECT_EQ(load.settings.packageId, defaults.packageId) << json;
  }
}

TEST(Settings, ShippedFileLoadsAndUsesPlaceholders) {
  // The path is joined from two adjacent literals, so TESS_SOURCE_DIR has to be defined as a
  // quoted string.
  const SettingsLoad load = loadSettings(TESS_SOURCE_DIR "/data/settings.json");
  ASSERT_TRUE(load.ok()) << load.error;
  EXPECT_EQ(load.settings.storeHost, "store.example.com");
  EXPECT_TRUE(frontend::isSecureAddress(load.settings.storePage()));
}

TEST(Settings, UnreadableFileFallsBackToTheDefaults) {
  const SettingsLoad load = loadSettings(TESS_SOURCE_DIR "/data/no-such-settings.json");
  EXPECT_FALSE(load.ok());
  EXPECT_NE(load.error.find("no-such-settings.json"), std::string::npos);
  EXPECT_EQ(load.settings.storePage(), Settings{}.storePage());
}

TEST(SecureAddress, OnlyHttpsCounts) {
  const std::pair<const char*, bool> cases[] = {{"https://store.example.com/x", true},
                                                {"http://store.example.com/x", false},
                                                {"HTTPS://store.example.com", false},
                                                {"https://", false},
                                                {"file:///etc/passwd", false},
                                                {" https://store.example.com", false},
                                                {"", false}};
  for (const auto& [url, secure] : cases) EXPECT_EQ(frontend::isSecureAddress(url), secure) << url;
}

}  // namespace
}  // namespace tess::content
