/*
 * Checks how a language id is picked at start and which file name belongs to it. chooseLenguage
 * takes the stored id, the device's language string and a callback that saves a new choice. The
 * tests record the callback's calls to tell a fresh choice, saved once, from a stored one, which
 * is left alone. None of them reads a language file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scripts/utiles/lenguage.h"

namespace quobs {
namespace {

struct DeviceCase {
  const char* device;
  int id;
};

// Whole-string, case-sensitive equality: region suffixes and other spellings fall to English.
const DeviceCase kDeviceCases[] = {
    {"es", 2},         {"español", 2},     {"Español", 2},     {"Spanish", 2},
    {"ESPAÑOL", 1},    {"es-MX", 1},       {"es-ES", 1},       {"spanish", 1},
    {"zh-Hant", 3},    {"zh-Hans", 3},     {"chinese", 3},     {"中文", 3},
    {"zh", 1},         {"zh-CN", 1},
    {"ru", 4},         {"russian", 4},     {"русский", 4},     {"Русский", 1},  {"ru-RU", 1},
    {"de", 5},         {"german", 5},      {"Deutsch", 5},     {"deutsch", 1},  {"de-AT", 1},
    {"pt", 6},         {"pt-PT", 6},       {"portuguese", 6},  {"Português", 6}, {"português", 6},
    {"pt-BR", 1},      {"PT", 1},
    {"fr", 7},         {"français", 7},    {"Français", 7},    {"french", 7},   {"fr-CA", 1},
    {"en", 1},         {"English", 1},     {"", 1},            {" es", 1},      {"es ", 1},
    {"ja", 1},
};

class DeviceLanguage : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceLanguage, FirstStartStoresTheMatchedId) {
  const DeviceCase& c = GetParam();
  std::vector<int> stored;
  int id = chooseLenguage(0, c.device, [&](int v) {
    stored.push_back(v);
    return true;
  });
  EXPECT_EQ(id, c.id) << "device \"" << c.device << "\"";
  // Comparing the whole vector checks the value and the number of calls together: "es" must give
  // exactly {2}. An unmatched device is saved too, so "ja" gives {1} and not an empty vector.
  EXPECT_EQ(stored, std::vector<int>{c.id}) << "device \"" << c.device << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceLanguage, ::testing::ValuesIn(kDeviceCases));

TEST(LenguageChoice, StoredIdWinsAndIsNotStoredAgain) {
  for (int storedId = 1; storedId <= kLenguageCount; ++storedId) {
    int calls = 0;
    // The device now says French; the earlier choice stays.
    int id = chooseLenguage(storedId, "fr", [&](int) {
      ++calls;
      return true;
    });
    EXPECT_EQ(id, storedId);
    EXPECT_EQ(calls, 0);
  }
}

TEST(LenguageChoice, OutOfRangeStoredIdIsChosenAgain) {
  // These lie on both sides of the valid range 1 to 7, with 8 the first id past its end. Each is
  // handled like the 0 of a first start, so "de" gives 5 and 5 is saved.
  for (int storedId : {-1, 8, 99}) {
    std::vector<int> stored;
    int id = chooseLenguage(storedId, "de", [&](int v) {
      stored.push_back(v);
      return true;
    });
    EXPECT_EQ(id, 5) << storedId;
    EXPECT_EQ(stored, std::vector<int>{5}) << storedId;
  }
}

TEST(LenguageChoice, FailedStoreStillUsesTheChoice) {
  EXPECT_EQ(chooseLenguage(0, "pt-PT", [](int) { return false; }), 6);
  // The callback may also be empty: the choice is still returned, only not saved.
  EXPECT_EQ(chooseLenguage(0, "pt-PT", nullptr), 6);
}

TEST(LenguageChoice, FileNames) {
  const char* files[] = {"lng_eng.json",    "lng_es.json",    "lng_chino.json", "lng_ruso.json",
                         "lng_aleman.json", "lng_brasil.json", "lng_frances.json"};
  // files is indexed by id - 1, so a new language needs its name added there in id order when
  // kLenguageCount grows.
  for (int id = 1; id <= kLenguageCount; ++id) EXPECT_EQ(lenguageFileName(id), files[id - 1]);
  EXPECT_EQ(lenguageFileName(0), "lng_eng.json");
  EXPECT_EQ(lenguageFileName(8), "lng_eng.json");
  // Follows the whole path from device string to file: "pt-PT" gives id 6, and id 6 names the
  // Brazilian file.
  EXPECT_EQ(lenguageFileName(lenguageIdForDevice("pt-PT")), "lng_brasil.json");
}

}  // namespace
}  // namespace quobs
