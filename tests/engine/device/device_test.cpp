// The device identifier made once and kept; the locale read into language and country.

#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/device/device.h"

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
                        Case{"POSIX", "en", ""}, Case{"C.UTF-8", "en", ""}, Case{"", "en", ""}}) {
    const auto [language, country] = parseLocale(c.value);
    EXPECT_EQ(language, c.language) << c.value;
    EXPECT_EQ(country, c.country) << c.value;
  }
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
