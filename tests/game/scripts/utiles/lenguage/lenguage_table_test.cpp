/*
 * Checks how Lenguage loads, keeps and drops its table, and what its lookups return when something
 * is missing. Each test works on small files in a temporary directory of its own, made before it
 * and removed after it. Lenguage reports problems through a callback that fills log_, so tests can
 * check both the fallback taken and the message given. A lookup reads the table of the last get(),
 * so get() comes first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/scripts/utiles/lenguage.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

// A resource directory holding small hand-made language files.
class LenguageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lenguage_test_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer. dir_ is set only once this
    // has worked; until then it is empty and TearDown removes nothing.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The second achievement is incomplete on purpose: it has no imagen or premio, and its
    // necesario is text. The lookup test depends on that.
    write(1, R"({"tipografia":{"reg":"Comfortaa","bold":"Comfortaa:bold"},
                 "mainmenu":{"menu":"Menu"},
                 "archivements":[{"id":1,"imagen":"logro_1","name":"First","necesario":1,"premio":50},
                                 {"id":2,"name":"Second","necesario":"10"}],
                 "reward":[{"name":"100 QUOBS","premio":100,"type":"quobs"}]})");
    write(7, R"({"mainmenu":{"menu":"Menu FR"}})");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void write(int id, const std::string& text) {
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next get(). Binary mode writes the bytes unchanged, which the
    // broken cases need.
    std::ofstream(dir_ / std::string(lenguageFileName(id)), std::ios::binary) << text;
  }

  Lenguage make() {
    // The callback holds this, so the Lenguage must not outlive the fixture; the tests keep it as
    // a local.
    return Lenguage(dir_, [this](std::string_view line) { log_.emplace_back(line); });
  }

  fs::path dir_;
  std::vector<std::string> log_;
};

TEST_F(LenguageTable, KeptUntilDiscardedThenReloaded) {
  Lenguage lenguage = make();
  const nlohmann::json* first = &lenguage.get(7);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu FR");

  // Edits on disk are not seen while the table is kept...
  write(7, R"({"mainmenu":{"menu":"Menu FR 2"}})");
  // The same address alone would not show that the file was left unread, since a reload could fill
  // the same object; the text check below settles it.
  EXPECT_EQ(&lenguage.get(7), first);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu FR");

  // ...and are after a discard, as after a change of language.
  lenguage.discard();
  EXPECT_FALSE(lenguage.loaded());
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "");
  lenguage.get(7);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu FR 2");
  EXPECT_EQ(lenguage.loadedId(), 7);

  lenguage.discard();
  lenguage.get(1);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu");
  EXPECT_EQ(lenguage.loadedId(), 1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(LenguageTable, RequestForAnotherIdNeverShowsTheStaleLanguage) {
  Lenguage lenguage = make();
  lenguage.get(1);
  lenguage.get(7);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu FR");
}

struct BrokenCase {
  const char* what;
  const char* content;  // nullptr: no file at all
  // Given explicitly because content may hold zero bytes, where a length found by searching for
  // the terminator would stop early.
  size_t size;
  const char* logged;
};

// LenguageTable already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class BrokenFile : public LenguageTable, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFile, FallsBackToEnglishWithALogLine) {
  const BrokenCase& c = GetParam();
  if (c.content) write(4, std::string(c.content, c.size));
  Lenguage lenguage = make();
  lenguage.get(4);
  EXPECT_EQ(lenguage.loadedId(), 1) << c.what;
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu") << c.what;
  ASSERT_FALSE(log_.empty()) << c.what;
  // The first line must give the reason for the requested file and name that file, not the English
  // one used instead.
  EXPECT_NE(log_.front().find(c.logged), std::string::npos) << log_.front();
  EXPECT_NE(log_.front().find("lng_ruso.json"), std::string::npos) << log_.front();

  // The fallback is kept: asking again reads nothing more and logs nothing more.
  const size_t lines = log_.size();
  // loadedId() is 1 here although 4 was asked for, so the kept table must be matched by the id
  // requested; comparing with the loaded id would read the broken file again.
  lenguage.get(4);
  EXPECT_EQ(log_.size(), lines);
}

constexpr char kTruncated[] = R"({"mainmenu":{"menu":)";
constexpr char kBinary[] = "\x89PNG\r\n\x1a\n\x00\x01";
// Valid JSON of the wrong kind: it parses, so it must be turned down by the separate check for an
// object at the top.
constexpr char kArray[] = R"(["mainmenu"])";

INSTANTIATE_TEST_SUITE_P(Files, BrokenFile,
                         ::testing::Values(BrokenCase{"missing", nullptr, 0, "cannot open"},
                                           BrokenCase{"empty", "", 0, "not valid JSON"},
                                           BrokenCase{"truncated", kTruncated, sizeof kTruncated - 1, "not valid JSON"},
                                           BrokenCase{"binary", kBinary, sizeof kBinary - 1, "not valid JSON"},
                                           BrokenCase{"array", kArray, sizeof kArray - 1, "JSON object"}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.what; });

TEST_F(LenguageTable, NoEnglishEitherGivesAnEmptyTable) {
  fs::remove(dir_ / "lng_eng.json");
  // Spanish is cut short and English is gone, so both the request and its fallback fail.
  write(2, "{");
  Lenguage lenguage = make();
  const nlohmann::json& table = lenguage.get(2);
  EXPECT_TRUE(table.is_object());
  EXPECT_TRUE(table.empty());
  // The empty table counts as loaded, and only the id 0 tells it from a real language.
  EXPECT_TRUE(lenguage.loaded());
  EXPECT_EQ(lenguage.loadedId(), 0);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "");
  EXPECT_EQ(lenguage.fontReg(), "");
  EXPECT_FALSE(lenguage.archivement(1).has_value());
  EXPECT_FALSE(lenguage.reward(1).has_value());
  EXPECT_TRUE(lenguage.archivements().empty());
  ASSERT_FALSE(log_.empty());
  // The last line, because the failures of the single files are logged before the final result.
  EXPECT_NE(log_.back().find("every text is empty"), std::string::npos) << log_.back();
}

TEST_F(LenguageTable, UnknownIdReadsEnglish) {
  Lenguage lenguage = make();
  lenguage.get(0);
  EXPECT_EQ(lenguage.loadedId(), 1);
  EXPECT_EQ(lenguage.text("mainmenu", "menu"), "Menu");
  EXPECT_FALSE(log_.empty());
}

TEST_F(LenguageTable, LookupsOfMissingOrMistypedMembers) {
  Lenguage lenguage = make();
  lenguage.get(1);
  EXPECT_EQ(lenguage.fontReg(), "Comfortaa");
  EXPECT_EQ(lenguage.fontBold(), "Comfortaa:bold");
  EXPECT_EQ(lenguage.text("mainmenu", "nope"), "");
  EXPECT_EQ(lenguage.text("nope", "menu"), "");
  EXPECT_EQ(lenguage.text("archivements", "0"), "");  // an array, not a section

  // Records are numbered from 1, so 0 and anything past the last one give an empty optional, as
  // checked below for both achievements and prizes.
  auto first = lenguage.archivement(1);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->imagen, "logro_1");
  EXPECT_EQ(first->necesario, 1);
  EXPECT_EQ(first->premio, 50);
  // A threshold written as text is not a number: it reads as 0 rather than being guessed.
  auto second = lenguage.archivement(2);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->name, "Second");
  EXPECT_EQ(second->necesario, 0);
  EXPECT_FALSE(lenguage.archivement(3).has_value());
  EXPECT_FALSE(lenguage.archivement(0).has_value());

  auto prize = lenguage.reward(1);
  ASSERT_TRUE(prize.has_value());
  EXPECT_EQ(prize->type, "quobs");
  EXPECT_EQ(prize->premio, 100);
  EXPECT_FALSE(lenguage.reward(2).has_value());
  EXPECT_FALSE(lenguage.reward(0).has_value());
}

}  // namespace
}  // namespace quobs
