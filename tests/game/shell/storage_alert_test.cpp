// The alert for a refused save: in the player's language, once each kind a run, never over another
// alert nor before a language is loaded.

#include "game/storage_alert.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/native/native_ui.h"
#include "screen_rig.h"

namespace quobs {
namespace {

using engine::StorageProblem;

class StorageAlertTest : public ::testing::Test {
 protected:
  // The refusals the storage reports, one per update.
  StorageAlert makeAlert() {
    return StorageAlert(
        rig.app->native(), [this] { return languageLoaded ? rig.lenguage.get() : nullptr; },
        [this] {
          if (reports.empty()) return StorageProblem::None;
          const StorageProblem next = reports.front();
          reports.pop_front();
          return next;
        });
  }
  const std::optional<engine::Alert>& pending() { return rig.app->native().pendingAlert(); }

  testing::ScreenRig rig{QUOBS_RESOURCE_DIR, lenguageIdForDevice("es")};
  std::deque<StorageProblem> reports;
  bool languageLoaded = true;
};

TEST_F(StorageAlertTest, EachRefusalIsToldInThePlayersLanguage) {
  const struct {
    StorageProblem problem;
    const char* key;
  } cases[] = {{StorageProblem::Unavailable, "unavailable"}, {StorageProblem::WriteFailed, "write_failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    StorageAlert alert = makeAlert();
    reports = {c.problem};
    alert.update();
    ASSERT_TRUE(pending());
    EXPECT_EQ(pending()->title, rig.lenguage->text("storage", std::string(c.key) + "_title"));
    EXPECT_EQ(pending()->message, rig.lenguage->text("storage", c.key));
    EXPECT_EQ(pending()->buttons, std::vector<std::string>{"Aceptar"});
    EXPECT_FALSE(pending()->message.empty());
    rig.app->native().answerAlert(1);
  }
}

TEST_F(StorageAlertTest, WaitsForTheLanguageAndForAnotherAlertToBeAnswered) {
  StorageAlert alert = makeAlert();
  languageLoaded = false;
  reports = {StorageProblem::WriteFailed};
  alert.update();
  EXPECT_FALSE(pending());

  languageLoaded = true;
  rig.app->native().showAlert({"Exit", "Leave?", {"No", "Yes"}});
  alert.update();
  EXPECT_EQ(pending()->title, "Exit");

  rig.app->native().answerAlert(1);
  alert.update();
  ASSERT_TRUE(pending());
  EXPECT_EQ(pending()->title, rig.lenguage->text("storage", "write_failed_title"));
}

TEST_F(StorageAlertTest, EachKindIsToldOnceARun) {
  StorageAlert alert = makeAlert();
  reports = {StorageProblem::WriteFailed};
  alert.update();
  rig.app->native().answerAlert(1);

  // Every later purchase the quota refuses would otherwise nag again.
  reports = {StorageProblem::WriteFailed, StorageProblem::None, StorageProblem::WriteFailed};
  for (int i = 0; i < 3; ++i) alert.update();
  EXPECT_FALSE(pending());

  reports = {StorageProblem::Unavailable};
  alert.update();
  ASSERT_TRUE(pending());
  EXPECT_EQ(pending()->title, rig.lenguage->text("storage", "unavailable_title"));
}

}  // namespace
}  // namespace quobs
