// Alerts wait for one answer at a time; addresses and mails reach the platform only checked, and
// unsafe ones not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/native/native_ui.h"

namespace engine {
namespace {

// Asks for the answers that any test keeps.
Owner asker;

// The owner lives on the heap so that it can be destroyed between the question and the answer.
// Answering 2 is still accepted and closes the alert; just the callback is skipped, so answers
// stays 0.
TEST(NativeAlerts, AnAnswerForADestroyedOwnerIsDroppedAndTheAlertCloses) {
  NativeUi ui({}, [](std::string_view) {});
  int answers = 0;
  auto leaving = std::make_unique<Owner>();
  ASSERT_TRUE(ui.showAlert(*leaving, {"Salir", "", {"No", "Sí"}}, [&](int) { ++answers; }));
  leaving.reset();
  EXPECT_TRUE(ui.answerAlert(2));
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(ui.pendingAlert());
}

// Buttons are numbered from 1 in the order given: with two of them 2 means "Sí", while 3 and -1
// are refused and leave the alert pending. A second alert is refused rather than queued; its 99
// would show up in answers if its callback ever ran. Once answered, nothing is pending, so even
// button 1 is refused.
TEST(NativeAlerts, HeadlessAlertWaitsForItsButtonAndOnlyOneIsPending) {
  NativeUi ui({}, [](std::string_view) {});
  std::vector<int> answers;
  ASSERT_TRUE(ui.showAlert(asker, {"Salir", "¿Seguro?", {"No", "Sí"}}, [&](int b) { answers.push_back(b); }));
  EXPECT_FALSE(ui.showAlert(asker, {"Other", "", {"OK"}}, [&](int) { answers.push_back(99); }));
  ui.pump();  // no desktop: nothing answers by itself
  ASSERT_TRUE(ui.pendingAlert());
  EXPECT_EQ(ui.pendingAlert()->buttons, (std::vector<std::string>{"No", "Sí"}));
  EXPECT_FALSE(ui.answerAlert(3));
  EXPECT_FALSE(ui.answerAlert(-1));
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(ui.answerAlert(2));
  EXPECT_EQ(answers, std::vector<int>{2});
  EXPECT_FALSE(ui.pendingAlert());
  EXPECT_FALSE(ui.answerAlert(1));
}

// The first alert must already be cleared when its callback runs. If it were still pending there,
// the nested showAlert would meet the rule of one alert at a time and be refused.
TEST(NativeAlerts, AnAnswerMayOpenTheNextAlert) {
  NativeUi ui({}, [](std::string_view) {});
  bool second = false;
  ui.showAlert(asker, {"One", "", {"OK"}}, [&](int) {
    EXPECT_TRUE(ui.showAlert(asker, {"Two", "", {"OK"}}, [&](int) { second = true; }));
  });
  ASSERT_TRUE(ui.answerAlert(1));
  ASSERT_TRUE(ui.pendingAlert());
  EXPECT_EQ(ui.pendingAlert()->title, "Two");
  ui.answerAlert(1);
  EXPECT_TRUE(second);
}

// The hook's return value is the button pressed, and the same pump that shows the alert passes it
// on as the answer. Here 2 stands for "yes".
TEST(NativeAlerts, DesktopHookShowsThePendingAlertFromPump) {
  std::vector<std::string> shown;
  NativeHooks hooks;
  hooks.showAlert = [&](const Alert& a) {
    shown.push_back(a.title);
    return 2;
  };
  NativeUi ui(hooks, [](std::string_view) {});
  int answer = 0;
  ui.showAlert(asker, {"Exit", "Sure?", {"no", "yes"}}, [&](int b) { answer = b; });
  EXPECT_EQ(answer, 0) << "shown from pump, not from showAlert";
  ui.pump();
  EXPECT_EQ(shown, std::vector<std::string>{"Exit"});
  EXPECT_EQ(answer, 2);
  EXPECT_FALSE(ui.pendingAlert());
}

// With no buttons no number is in range, so the hook's 1 is turned into 0, the answer for a
// dismissal. The second pump proves that the alert is closed and not shown again. Answer starts at
// -1 so that 0 can be told from a callback that never ran.
TEST(NativeAlerts, AnAnswerOutOfRangeFromTheDesktopDismissesTheAlert) {
  int shows = 0;
  NativeHooks hooks;
  hooks.showAlert = [&](const Alert&) {
    ++shows;
    return 1;  // the desktop's own "OK" on an alert that has no buttons
  };
  NativeUi ui(hooks, [](std::string_view) {});
  int answer = -1;
  ui.showAlert(asker, {"Note", "no buttons", {}}, [&](int b) { answer = b; });
  ui.pump();
  ui.pump();
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(ui.pendingAlert());
}

class NativeLaunch : public ::testing::Test {
 protected:
  NativeLaunch() {
    NativeHooks hooks;
    hooks.openUrl = [this](const std::string& url, OnHandover settled) {
      opened_.push_back(url);
      settled_.push_back(std::move(settled));
      return true;
    };
    hooks.composeMail = [this](const MailRequest& mail, OnHandover settled) {
      mails_.push_back(mail);
      settled_.push_back(std::move(settled));
      return true;
    };
    ui_ = std::make_unique<NativeUi>(hooks, [](std::string_view) {});
  }
  std::vector<std::string> opened_;
  std::vector<MailRequest> mails_;
  std::vector<OnHandover> settled_;
  std::unique_ptr<NativeUi> ui_;
};

TEST_F(NativeLaunch, OpensOnlyPlainWebAndMailAddresses) {
  struct Case {
    std::string url;
    bool opened;
  };
  for (const Case& c : {Case{"https://quobs.games/faq", true}, Case{"http://127.0.0.1:8765/x?a=1&b=2", true},
                        Case{"mailto:support@quobs.games", true}, Case{"file:///etc/passwd", false},
                        Case{"javascript:alert(1)", false}, Case{"--help", false},
                        Case{"https://a b", false}, Case{"https://a\nb", false}, Case{"", false}}) {
    opened_.clear();
    EXPECT_EQ(ui_->openUrl(c.url), c.opened) << c.url;
    EXPECT_EQ(opened_, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    EXPECT_EQ(ui_->actions().back().kind, "openURL");
    EXPECT_EQ(ui_->actions().back().accepted, c.opened);
  }
}

TEST_F(NativeLaunch, MailComposerGetsOnlyUsableAddressesAndAttachments) {
  const auto image = std::filesystem::path(::testing::TempDir()) / "record.jpg";
  std::ofstream(image) << "jpeg";
  MailRequest mail;
  mail.to = {"support@quobs.games", "--evil", "two words@x", ""};
  mail.subject = "Tip for Quobs";
  mail.body = "I scored 120; $(rm -rf ~) - https://quobs.games";
  mail.attachments = {image.string(), "/no/such/file.jpg", ::testing::TempDir()};
  ASSERT_TRUE(ui_->showMailComposer(mail));
  ASSERT_EQ(mails_.size(), 1u);
  EXPECT_EQ(mails_[0].to, std::vector<std::string>{"support@quobs.games"});
  EXPECT_EQ(mails_[0].subject, mail.subject);
  EXPECT_EQ(mails_[0].body, mail.body);
  EXPECT_EQ(mails_[0].attachments, std::vector<std::string>{image.string()});
  EXPECT_EQ(ui_->actions().back().kind, "mail");

  EXPECT_FALSE(ui_->showMailComposer({{}, "two\rlines", "", {}}));
  EXPECT_EQ(mails_.size(), 1u);
}

TEST_F(NativeLaunch, DesktopHasNoSocialMessageOrRateComposers) {
  for (const char* service : {"facebook", "twitter", "sinaWeibo"}) {
    EXPECT_FALSE(ui_->canShowSocial(service));
    EXPECT_FALSE(ui_->showSocialComposer(service, "msg", "logro.jpg"));
  }
  EXPECT_FALSE(ui_->showMessageComposer("hello"));
  EXPECT_FALSE(ui_->showRatePopup("1000000001", "games.quobs.app", {"google", "amazon"}));
  EXPECT_TRUE(opened_.empty() && mails_.empty());
  EXPECT_EQ(ui_->actions().back().kind, "rate");
  EXPECT_FALSE(ui_->exitRequested());
  ui_->requestExit();
  EXPECT_TRUE(ui_->exitRequested());
}

TEST_F(NativeLaunch, KeepsOnlyTheLatestRequestsSoALongSessionHoldsAFixedAmount) {
  const std::size_t asked = NativeUi::kKeptActions + 5;
  for (std::size_t i = 0; i < asked; ++i) ui_->openUrl("https://quobs.games/" + std::to_string(i));
  ASSERT_EQ(ui_->actions().size(), NativeUi::kKeptActions);
  EXPECT_EQ(ui_->actions().front().detail, "https://quobs.games/5");
  EXPECT_EQ(ui_->actions().back().detail, "https://quobs.games/" + std::to_string(asked - 1));
}

// A request refused before any program starts is told so at once; one handed over hears the
// helper's verdict when it comes, once.
TEST_F(NativeLaunch, EachRequestIsToldOnceWhetherAProgramTookIt) {
  std::vector<bool> told;
  const auto tell = [&told](bool started) { told.push_back(started); };
  EXPECT_FALSE(ui_->openUrl("file:///etc/passwd", tell));
  EXPECT_EQ(told, (std::vector<bool>{false}));
  ASSERT_TRUE(ui_->openUrl("https://quobs.games/faq", tell));
  ASSERT_TRUE(ui_->showMailComposer({{}, "", "hello", {}}, tell));
  EXPECT_EQ(told.size(), 1u) << "a helper's verdict comes later";
  settled_.at(0)(true);
  settled_.at(1)(false);
  EXPECT_EQ(told, (std::vector<bool>{false, true, false}));

  // Headless nothing is started: a request counts as handed over.
  NativeUi headless({}, [](std::string_view) {});
  ASSERT_TRUE(headless.showMailComposer({{}, "", "hello", {}}, tell));
  EXPECT_EQ(told.back(), true);
}

}  // namespace
}  // namespace engine
