// The desktop's locale variables, read as a phone reports its interface language, choose the
// language a player of that locale expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device/device.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {
namespace {

struct LocaleCase {
  const char* language;  // LANGUAGE; null leaves it unset
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* reported;
  int id;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
  const auto show = [](const char* v) { return v ? std::string("\"") + v + "\"" : std::string("-"); };
  *os << "LANGUAGE=" << show(c.language) << " LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages)
      << " LANG=" << show(c.lang);
}

const LocaleCase kLocales[] = {
    {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr", 7},
    {nullptr, nullptr, nullptr, "fr_CA.UTF-8", "fr", 7},
    {nullptr, nullptr, nullptr, "es_ES.UTF-8", "es", 2},
    {nullptr, nullptr, nullptr, "es_MX", "es", 2},
    {nullptr, nullptr, nullptr, "de_AT.UTF-8", "de", 5},
    {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "ru", 4},
    {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt", 6},
    {nullptr, nullptr, nullptr, "pt_PT.UTF-8", "pt-PT", 6},
    {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh-Hans", 3},
    {nullptr, nullptr, nullptr, "zh_SG", "zh-Hans", 3},
    {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh-Hant", 3},
    {nullptr, nullptr, nullptr, "zh_HK.UTF-8", "zh-Hant", 3},
    {nullptr, nullptr, nullptr, "zh_MO", "zh-Hant", 3},
    {nullptr, nullptr, nullptr, "en_GB.UTF-8", "en", 1},
    {nullptr, nullptr, nullptr, "it_IT.UTF-8", "it", 1},
    {nullptr, nullptr, nullptr, "C.UTF-8", "en", 1},
    {nullptr, nullptr, nullptr, nullptr, "en", 1},
    // The first variable set wins, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    {"de:fr", "ru_RU.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "de", 5},
    {":pt_PT:fr", nullptr, nullptr, "fr_FR.UTF-8", "pt-PT", 6},
    {"", "ru_RU.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "ru", 4},
    {nullptr, "", "es_ES.UTF-8", "fr_FR.UTF-8", "es", 2},
    {nullptr, nullptr, nullptr, "de_DE@euro", "de", 5},
};

class DesktopLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DesktopLanguage, ChoosesTheLanguageOfTheLocale) {
  const LocaleCase& c = GetParam();
  const auto put = [](const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  };
  put("LANGUAGE", c.language);
  put("LC_ALL", c.lcAll);
  put("LC_MESSAGES", c.lcMessages);
  put("LANG", c.lang);
  engine::DeviceConfig config;
  // The device keeps its identifier file here; ctest runs each case in a process of its own.
  config.documentsDir = std::filesystem::temp_directory_path() / ("desktop_language_" + std::to_string(::getpid()));
  const engine::Device device(config, [](std::string_view) {});
  std::filesystem::remove_all(config.documentsDir);

  EXPECT_EQ(device.language(), c.reported);
  EXPECT_EQ(chooseLenguage(0, device.language(), [](int) { return true; }), c.id);
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopLanguage, ::testing::ValuesIn(kLocales));

}  // namespace
}  // namespace quobs
