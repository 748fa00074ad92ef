// Directory rules, safe names and atomic writes.

#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/file_io.h"
#include "engine/files/paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory. SetUp also removes it first, because a run that crashed
// would have skipped TearDown and left files that upset the entry counts.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::uniqueTestDir("files");
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST(SafeJoin, RefusesNamesThatLeaveTheDirectory) {
  struct Case {
    // A string_view can carry a NUL inside the name: the explicit length 3 keeps "a\0b" whole,
    // where a plain literal would stop at "a".
    std::string_view name;
    const char* joined;  // nullptr = refused
  };
  const fs::path base = "/data/res";
  // Dots count only as whole path components, so "a..b/c..." is kept while "images/.." is refused
  // although it merely leads back to the base. Accepted names come out normalized:
  // "./lang//lng_es.json" loses its "." and the doubled slash.
  for (const Case& c : {Case{"images/menu/exit.png", "/data/res/images/menu/exit.png"},
                        Case{"./lang//lng_es.json", "/data/res/lang/lng_es.json"},
                        Case{"a..b/c...", "/data/res/a..b/c..."},
                        Case{"../secret", nullptr}, Case{"images/../../x", nullptr},
                        Case{"images/..", nullptr}, Case{"/etc/passwd", nullptr}, Case{"", nullptr},
                        Case{".", nullptr}, Case{"a\\..\\b", nullptr},
                        Case{std::string_view("a\0b", 3), nullptr}}) {
    const auto joined = safeJoin(base, c.name);
    if (c.joined) {
      ASSERT_TRUE(joined) << c.name;
      EXPECT_EQ(joined->string(), c.joined);
    } else {
      // value_or gives the failure message something to print; when the name is refused as
      // expected it isn't evaluated.
      EXPECT_FALSE(joined) << c.name << " -> " << joined.value_or("").string();
    }
  }
}

TEST_F(FilesTest, DocumentsDirectoryFollowsOverrideThenXdgThenHome) {
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(findDocumentsDir(fs::path("/tmp/docs")), fs::path("/tmp/docs"));
  EXPECT_EQ(findDocumentsDir(), fs::path("/xdg/data/quobs"));
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // A relative XDG_DATA_HOME is treated as if it were unset, so the answer doesn't depend on the
  // working directory.
  EXPECT_EQ(findDocumentsDir(), fs::path("/home/player/.local/share/quobs"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(findDocumentsDir(), fs::path("/home/player/.local/share/quobs"));

  // Neither "deep" nor "docs" exists yet, so ensureDocumentsDir has to create both levels.
  Files files(root_ / "res", root_ / "deep" / "docs");
  EXPECT_FALSE(fs::exists(files.documentsDir())) << "not created until asked";
  std::string error;
  ASSERT_TRUE(files.ensureDocumentsDir(&error)) << error;
  EXPECT_TRUE(fs::is_directory(root_ / "deep" / "docs"));
  // Document names follow the same rule as safeJoin: one that climbs out gives no path at all.
  EXPECT_FALSE(files.document("../escape"));
  EXPECT_EQ(files.document("logro.jpg"), root_ / "deep" / "docs" / "logro.jpg");
}

// The directories are created from the lowest priority to the highest, so each new one has to
// change the answer. Creating the one beside the binary first would hide whether the install
// prefix is ever looked at.
TEST_F(FilesTest, ResourcesBesideTheBinaryThenInTheInstallPrefix) {
  const fs::path exe = root_ / "prefix" / "bin" / "quobs";
  fs::create_directories(exe.parent_path());
  EXPECT_EQ(findResourceDir(exe), exe.parent_path() / "resources") << "fallback when neither exists";
  fs::create_directories(root_ / "prefix" / "share" / "quobs" / "resources");
  EXPECT_EQ(findResourceDir(exe), root_ / "prefix" / "share" / "quobs" / "resources");
  fs::create_directories(exe.parent_path() / "resources");
  EXPECT_EQ(findResourceDir(exe), exe.parent_path() / "resources");
  // An explicit directory wins even though the one beside the binary exists by now.
  EXPECT_EQ(findResourceDir(exe, fs::path("/opt/res")), fs::path("/opt/res"));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  const fs::path file = root_ / "database.db";
  std::string error;
  ASSERT_TRUE(writeFileAtomic(file, "old content that is longer", &error)) << error;
  // The second content is shorter than the first, so overwriting in place would leave an old tail.
  // Its NUL shows that the length is taken from the string and not from a terminator.
  ASSERT_TRUE(writeFileAtomic(file, std::string("new\0bytes", 9), &error)) << error;
  // A failed read becomes "", which can't equal the nine bytes expected.
  EXPECT_EQ(readFile(file).value_or(""), std::string("new\0bytes", 9));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
  // The database file is the one entry; a temporary left beside it would make two.
  EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, FailedWritesAndReadsReportAndTouchNothing) {
  std::string error;
  // The parent directory is missing, and the write must fail rather than create it.
  EXPECT_FALSE(writeFileAtomic(root_ / "missing" / "x", "data", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  // Cleared so that the next check can't pass on the message of the failed write.
  error.clear();
  EXPECT_FALSE(readFile(root_ / "nothing", &error));
  EXPECT_FALSE(error.empty());
  // A directory where the file should be: the rename fails and the directory is untouched.
  fs::create_directories(root_ / "taken" / "inside");
  EXPECT_FALSE(writeFileAtomic(root_ / "taken", "data", &error));
  EXPECT_TRUE(fs::is_directory(root_ / "taken" / "inside"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary left behind";
}

// The caller passes no newline; appendLine adds it, and the first call also creates the file.
TEST_F(FilesTest, AppendLineAddsWholeLines) {
  const fs::path file = root_ / "log";
  ASSERT_TRUE(appendLine(file, "one"));
  ASSERT_TRUE(appendLine(file, "two"));
  EXPECT_EQ(readFile(file).value_or(""), "one\ntwo\n");
}

}  // namespace
}  // namespace engine
