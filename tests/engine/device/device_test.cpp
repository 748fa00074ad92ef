// The device identifier made once and kept; the locale read into language and country.

#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/device/device.h"
#include "engine/device/system_report.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DeviceId : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::uniqueTestDir("device");
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Device make() {
    DeviceConfig config;
    config.documentsDir = dir_;
    return Device(config, [this](std::string_view line) { log_.emplace_back(line); });
  }
  std::string fileText() const {
    std::ifstream in(dir_ / Device::kIdFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  std::vector<std::string> log_;
};

bool looksLikeId(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{32}")); }

TEST_F(DeviceId, IsMadeOnceAndKeptAcrossRuns) {
  const std::string first = make().deviceId();
  EXPECT_TRUE(looksLikeId(first)) << first;
  EXPECT_EQ(fileText(), first + "\n");
  EXPECT_EQ(make().deviceId(), first);
  EXPECT_TRUE(log_.empty());
}

TEST_F(DeviceId, EmptyOrCorruptFileGetsAFreshIdAndALogLine) {
  for (const std::string bad : {"", "not-an-id", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"}) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / Device::kIdFile) << bad;
    log_.clear();
    const std::string id = make().deviceId();
    EXPECT_TRUE(looksLikeId(id)) << "from '" << bad << "'";
    EXPECT_EQ(fileText(), id + "\n");
    ASSERT_EQ(log_.size(), 1u) << "from '" << bad << "'";
    EXPECT_NE(log_[0].find("corrupt"), std::string::npos);
    EXPECT_EQ(make().deviceId(), id) << "the fresh id is kept";
  }
}

TEST_F(DeviceId, TwoFreshDevicesDiffer) {
  const std::string a = make().deviceId();
  fs::remove_all(dir_);
  EXPECT_NE(make().deviceId(), a);
}

TEST(DeviceLocale, ParsesLanguageAndCountry) {
  struct Case {
    const char* value;
    const char* language;
    const char* country;
  };
  for (const Case& c : {Case{"es_ES.UTF-8", "es", "ES"}, Case{"pt_br", "pt", "BR"}, Case{"pt_PT", "pt-PT", "PT"},
                        Case{"de_DE@euro", "de", "DE"}, Case{"fr", "fr", ""}, Case{"zh_CN.GB2312", "zh-Hans", "CN"},
                        Case{"zh_HK.UTF-8", "zh-Hant", "HK"}, Case{"C", "en", ""},
                        Case{"POSIX", "en", ""}, Case{"C.UTF-8", "en", ""}, Case{"", "en", ""},
                        // A browser's language tags take the same way.
                        Case{"pt-PT", "pt-PT", "PT"}, Case{"pt-BR", "pt", "BR"}, Case{"fr", "fr", ""},
                        Case{"zh-TW", "zh-Hant", "TW"}, Case{"zh-Hant", "zh-Hant", ""}, Case{"zh-Hans-HK", "zh-Hans", "HK"},
                        Case{"zh-Hant-CN", "zh-Hant", "CN"}, Case{"zh", "zh-Hans", ""}, Case{"EN-us", "en", "US"},
                        Case{"es-419", "es", "419"}, Case{"sr-Latn-RS", "sr", "RS"}, Case{"de-DE-1996", "de", "DE"}}) {
    const auto [language, country] = parseLocale(c.value);
    EXPECT_EQ(language, c.language) << c.value;
    EXPECT_EQ(country, c.country) << c.value;
  }
}

TEST(BrowserModel, SaysWhatTheAgentRunsOnAndNeverPassesForTheIosApp) {
  struct Case {
    const char* agent;
    bool touch;
    const char* model;
  };
  for (const Case& c : {
           Case{"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148", true,
                "Web iPhone"},
           Case{"Mozilla/5.0 (iPad; CPU OS 12_2 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148", true, "Web iPad"},
           // iPadOS asks for desktop pages by default.
           Case{"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.0 Safari", true,
                "Web iPad"},
           Case{"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 Chrome/120.0 Safari", false,
                "Web macOS"},
           Case{"Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 Chrome/116.0 Mobile Safari", true,
                "Web Android Pixel 7"},
           Case{"Mozilla/5.0 (Linux; U; Android 4.4.2; SM-G900F Build/KOT49H) AppleWebKit/534.30", true,
                "Web Android SM-G900F"},
           Case{"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 Chrome/120.0 Mobile Safari", true, "Web Android"},
           Case{"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0", false, "Web Windows"},
           Case{"Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36", false, "Web ChromeOS"},
           Case{"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 HeadlessChrome/120.0", false, "Web Linux"},
           Case{"", false, "Web"}}) {
    EXPECT_EQ(browserModel(c.agent, c.touch), c.model) << c.agent;
  }
  // What an agent says is the player's to make up: the model stays a field the ranking takes.
  const std::string odd = browserModel("(Linux; Android 13; \x01" + std::string(200, 'x') + ")", true);
  EXPECT_EQ(odd.size(), 64u);
  EXPECT_EQ(odd.rfind("Web Android ", 0), 0u);
}

TEST(DeviceLocale, SettingsWinOverTheSystemAndLcAllOverLang) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("device_locale_" + std::to_string(::getpid()));
  ::unsetenv("LANGUAGE");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
  DeviceConfig config;
  config.documentsDir = dir;
  Device fromSystem(config, [](std::string_view) {});
  EXPECT_EQ(fromSystem.language(), "pt");
  EXPECT_EQ(fromSystem.localeCountry(), "BR");
  EXPECT_FALSE(fromSystem.model().empty());

  ::unsetenv("LC_ALL");
  config.model = "iPad4,1";
  config.language = "Español";
  config.pixelSize = {768, 1024};
  Device fromSettings(config, [](std::string_view) {});
  EXPECT_EQ(fromSettings.model(), "iPad4,1");
  EXPECT_EQ(fromSettings.language(), "Español");
  EXPECT_EQ(fromSettings.localeCountry(), "DE");
  EXPECT_EQ(fromSettings.pixelSize().width, 768);
  EXPECT_FALSE(fromSettings.hasAccelerometer());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
