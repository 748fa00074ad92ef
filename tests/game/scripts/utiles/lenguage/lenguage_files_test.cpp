// The seven shipped language files: the whole key tree, the achievement and prize
// records, and numbers that agree with English.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "game/scripts/utiles/lenguage.h"
#include "key_tree.h"

namespace quobs {
namespace {

const char* const kLangDir = QUOBS_LANG_DIR;

class LanguageFile : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    table_ = lenguage_.get(GetParam());
    ASSERT_EQ(lenguage_.loadedId(), GetParam()) << "could not read " << lenguageFileName(GetParam());
    english_ = english_lenguage_.get(kLenguageEnglish);
  }
  Lenguage lenguage_{kLangDir, [](std::string_view line) { ADD_FAILURE() << line; }};
  Lenguage english_lenguage_{kLangDir};
  nlohmann::json table_;
  nlohmann::json english_;
};

TEST_P(LanguageFile, HasEveryKeyOfTheTree) {
  for (const auto& [section, keys] : testing::keyTree()) {
    ASSERT_TRUE(table_.contains(section) && table_[section].is_object()) << section;
    for (const auto& key : keys) {
      const auto& s = table_[section];
      ASSERT_TRUE(s.contains(key)) << section << "/" << key;
      ASSERT_TRUE(s[key].is_string()) << section << "/" << key;
      // The piece after a progress figure may be empty where the figure ends the sentence.
      const bool mayBeEmpty = section == "logro_individual" && key.ends_with("_1");
      if (!mayBeEmpty) {
        EXPECT_FALSE(s[key].get<std::string>().empty()) << section << "/" << key;
      }
    }
  }
}

TEST_P(LanguageFile, FortyFiveAchievementsInIdOrder) {
  ASSERT_TRUE(table_["archivements"].is_array());
  ASSERT_EQ(table_["archivements"].size(), 45u);
  const char* texts[] = {"imagen", "name", "description", "description_long", "description_finish", "frase"};
  std::set<std::string> names;
  int id = 0;
  for (const auto& record : table_["archivements"]) {
    ++id;
    ASSERT_TRUE(record.is_object());
    EXPECT_TRUE(record["id"].is_number_integer()) << id;
    EXPECT_EQ(record.value("id", 0), id);
    EXPECT_EQ(record.value("imagen", ""), "logro_" + std::to_string(id));
    for (const char* field : texts) {
      ASSERT_TRUE(record.contains(field) && record[field].is_string()) << id << " " << field;
      EXPECT_FALSE(record[field].get<std::string>().empty()) << id << " " << field;
    }
    EXPECT_TRUE(record["necesario"].is_number_integer()) << id;
    EXPECT_TRUE(record["premio"].is_number_integer()) << id;
    EXPECT_TRUE(names.insert(record["name"].get<std::string>()).second)
        << "two achievements named " << record["name"];
  }
}

TEST_P(LanguageFile, ThirtyFivePrizesOfTheAllowedTypes) {
  const std::set<std::string> allowed = {"quobs", "atomize", "mixed", "clone", "modo"};
  ASSERT_TRUE(table_["reward"].is_array());
  ASSERT_EQ(table_["reward"].size(), 35u);
  for (const auto& record : table_["reward"]) {
    ASSERT_TRUE(record.is_object());
    EXPECT_TRUE(allowed.count(record.value("type", ""))) << record.dump();
    EXPECT_TRUE(record["premio"].is_number_integer()) << record.dump();
    EXPECT_GT(record.value("premio", 0), 0) << record.dump();
    EXPECT_FALSE(record.value("name", "").empty()) << record.dump();
  }
}

TEST_P(LanguageFile, NumbersAgreeWithEnglish) {
  ASSERT_EQ(table_["archivements"].size(), english_["archivements"].size());
  for (size_t i = 0; i < english_["archivements"].size(); ++i) {
    const auto& mine = table_["archivements"][i];
    const auto& theirs = english_["archivements"][i];
    EXPECT_EQ(mine["necesario"], theirs["necesario"]) << "achievement " << i + 1;
    EXPECT_EQ(mine["premio"], theirs["premio"]) << "achievement " << i + 1;
  }
  ASSERT_EQ(table_["reward"].size(), english_["reward"].size());
  for (size_t i = 0; i < english_["reward"].size(); ++i) {
    EXPECT_EQ(table_["reward"][i]["type"], english_["reward"][i]["type"]) << "prize " << i + 1;
    EXPECT_EQ(table_["reward"][i]["premio"], english_["reward"][i]["premio"]) << "prize " << i + 1;
  }
}

// A copied sentence is a placeholder; a single word ("Ranking", "Avalanche", the mode
// names "VEZ-OZU" and "VUD-OVIR") may well be the same in two languages.
bool copiedSentence(const nlohmann::json& mine, const nlohmann::json& english) {
  if (mine != english || !mine.is_string()) return false;
  // Pieces joined to a number (" quobs", " EXTRA") carry their own leading space.
  std::string text = mine.get<std::string>();
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first != std::string::npos && text.substr(first, last - first + 1).find(' ') != std::string::npos;
}

// The six files that translate English, the reference.
class TranslatedFile : public LanguageFile {};

TEST_P(TranslatedFile, TranslatedRatherThanCopiedFromEnglish) {
  for (const auto& [section, keys] : testing::keyTree()) {
    if (section == "tipografia") continue;
    for (const auto& key : keys) {
      EXPECT_FALSE(copiedSentence(table_[section][key], english_[section][key]))
          << section << "/" << key << " is the English " << english_[section][key];
    }
  }
  for (size_t i = 0; i < 45; ++i) {
    for (const char* field : {"name", "description", "description_long", "description_finish", "frase"}) {
      EXPECT_FALSE(copiedSentence(table_["archivements"][i][field], english_["archivements"][i][field]))
          << "achievement " << i + 1 << " " << field << " is the English " << english_["archivements"][i][field];
    }
  }
}

std::string fileParamName(const ::testing::TestParamInfo<int>& info) {
  std::string name(lenguageFileName(info.param));
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(AllSeven, LanguageFile, ::testing::Range(1, kLenguageCount + 1), fileParamName);
INSTANTIATE_TEST_SUITE_P(AllButEnglish, TranslatedFile, ::testing::Range(kLenguageEnglish + 1, kLenguageCount + 1),
                         fileParamName);

// The tiers of the gift box (prizes 1-8, 9-14, 15-21, 22-28, 29-35) pay more as they rise.
TEST(LanguageNumbers, GiftBoxTiersRise) {
  Lenguage lenguage{kLangDir};
  lenguage.get(kLenguageEnglish);
  auto prizes = lenguage.rewards();
  ASSERT_EQ(prizes.size(), 35u);
  const int firsts[] = {1, 9, 15, 22, 29, 36};
  int previousBest = 0;
  for (int tier = 0; tier < 5; ++tier) {
    int bestQuobs = 0, leastQuobs = 1 << 30;
    for (int n = firsts[tier]; n < firsts[tier + 1]; ++n) {
      if (prizes[n - 1].type != "quobs") continue;
      bestQuobs = std::max(bestQuobs, prizes[n - 1].premio);
      leastQuobs = std::min(leastQuobs, prizes[n - 1].premio);
    }
    ASSERT_GT(bestQuobs, 0) << "tier " << tier + 1 << " pays no quobs at all";
    // Even the smallest sum of a tier beats the largest of the tier below.
    EXPECT_GT(leastQuobs, previousBest) << "tier " << tier + 1;
    previousBest = bestQuobs;
  }
}

// Thresholds of each counted family grow, so every step of a family is a new goal.
TEST(LanguageNumbers, ThresholdsRiseWithinEachFamily) {
  Lenguage lenguage{kLangDir};
  lenguage.get(kLenguageEnglish);
  auto all = lenguage.archivements();
  ASSERT_EQ(all.size(), 45u);
  for (int first : {1, 6, 11, 16, 41}) {
    for (int id = first + 1; id < first + 5; ++id) {
      EXPECT_GT(all[id - 1].necesario, all[id - 2].necesario) << "achievement " << id;
      EXPECT_GE(all[id - 1].premio, all[id - 2].premio) << "achievement " << id;
    }
  }
  for (const auto& a : all) {
    if (a.id <= 40) {
      EXPECT_GT(a.premio, 0) << "achievement " << a.id;
      EXPECT_GT(a.necesario, 0) << "achievement " << a.id;
    }
  }
  // Every box achievement must be reachable among the forty ordinary ones.
  EXPECT_LE(all[44].necesario, 40);
}

}  // namespace
}  // namespace quobs
