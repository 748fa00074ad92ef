/*
 * Feeds SDL events to an app that has a real window and checks what reaches its listeners and text
 * fields. The helpers only queue events; nothing is delivered until pollInput() takes them from
 * the queue, so each test queues a sequence, polls once and compares what was recorded. Where a
 * key goes depends on the keyboard focus: a field being edited gets it first, and otherwise it
 * goes to the key listeners. The return value of pollInput() tells whether the loop should go on.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/unique_test_dir.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text_field.h"
#include "engine/input/keyboard_focus.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/input/window_events.h"


namespace engine {
namespace {

namespace fs = std::filesystem;

class WindowTest : public ::testing::Test {
 protected:
  fs::path dir = test_support::uniqueTestDir("engine_window_test");
  std::unique_ptr<App> app;
  std::vector<std::string> seen;

  void SetUp() override {
    // Without a display the dummy driver still makes a window with a software framebuffer.
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A driver already chosen in the environment is kept, so the same tests can be run against a
    // real display or device.
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::remove_all(dir);
    AppOptions o;
    o.documentsDir = (dir / "docs").string();
    o.resourceDir = (dir / "res").string();
    // The window at the frame's own size, so window points map to content units as below.
    o.windowWidth = o.pixelWidth;
    o.windowHeight = o.pixelHeight;
    app = std::make_unique<App>(o);
    app->start(nullptr);
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(dir);
  }
  // Queues one mouse event. Motion and buttons use different members of the SDL_Event union, so
  // the coordinates must go into the one that matches the type.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    // SDL copies the event into its queue, so a local variable is enough.
    SDL_PushEvent(&e);
  }
  void key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    // The scancode is derived from the key, so the event is consistent whichever of the two is
    // read.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowTest, TheMouseIsTouchZeroInContentUnits) {
  // The numbers below rest on this size: the window has two points for each content unit, so a
  // press at 320,200 arrives as 160,100.
  ASSERT_EQ(app->content(), (ContentSize{320, 568}));
  auto r = make<Rect>(app->stage(), 160, 100, 40, 40);
  r->setTouchListener([this](const TouchEvent& e) {
    seen.push_back(std::to_string(static_cast<int>(e.phase)) + "@" + std::to_string(static_cast<int>(e.x)) + "," +
                   std::to_string(static_cast<int>(e.y)));
    // Without the focus the later events would be lost to this object: 200,300 is outside its 40 x
    // 40 square around 160,100.
    if (e.phase == TouchPhase::Began) e.touches.setFocus(e.target, e.id);
    return true;
  });
  app->draw();  // the letterbox follows the window's size
  mouse(SDL_MOUSEMOTION, 10, 10);  // no button down: not a touch
  mouse(SDL_MOUSEBUTTONDOWN, 320, 200);
  mouse(SDL_MOUSEMOTION, 400, 600);
  mouse(SDL_MOUSEBUTTONUP, 400, 600);
  EXPECT_TRUE(app->pollInput());
  // Each entry is the phase and then the position: began, moved and ended. The motion at 10,10 has
  // left no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"0@160,100", "1@200,300", "2@200,300"}));
}

TEST_F(WindowTest, EscapeIsTheBackKeyAndTextGoesToTheFocusedField) {
  std::vector<std::string> keys;
  app->keys().add(app->stage(), [&](const KeyEvent& e) {
    keys.push_back(e.name + (e.down ? " down" : " up"));
    return true;
  });
  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_ESCAPE);
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up"}));

  auto field = make<TextField>(app->stage(), 160, 300, 200, 30);
  std::vector<std::string> edits;
  field->setEditListener([&](const EditEvent& e) { edits.push_back(std::to_string(static_cast<int>(e.phase)) + e.text); });
  // Gives the field the focus directly, without a tap.
  app->keyboard().set(field);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "\xC3\xB1o", sizeof text.text.text);  // "ño"
  SDL_PushEvent(&text);
  // Backspace must remove a whole character. It takes the "o" and leaves both bytes of the "ñ";
  // the return key then submits what remains.
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  key(SDL_KEYDOWN, SDLK_RETURN);
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(field->text(), "\xC3\xB1");
  // The leading digit is the phase: 0 when editing begins, 1 for each change and 3 for the submit.
  EXPECT_EQ(edits, (std::vector<std::string>{"0", "1\xC3\xB1o", "1\xC3\xB1", "3\xC3\xB1"}));
  // Keys typed into a field are not also offered to the key listeners.
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(WindowTest, BackspaceIsTheBackKeyUnlessAFieldTakesItAndF11IsTheWindowsOwn) {
  std::vector<std::string> keys;
  app->keys().add(app->stage(), [&](const KeyEvent& e) {
    keys.push_back(e.name + (e.down ? " down" : " up"));
    return true;
  });
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  key(SDL_KEYUP, SDLK_BACKSPACE);
  // Neither the press nor the release of F11 is passed on, so the list below holds the back key
  // alone.
  key(SDL_KEYDOWN, SDLK_F11);
  key(SDL_KEYUP, SDLK_F11);
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up"}));

  // Editing a field, neither the press nor the release of Backspace or Enter is the back key.
  auto field = make<TextField>(app->stage(), 160, 300, 200, 30);
  app->keyboard().set(field);
  // The releases matter as much as the presses: if one slipped through, a listener that acts on
  // "back up" would leave the screen while the user is typing.
  for (SDL_Keycode k : {SDLK_BACKSPACE, SDLK_RETURN}) {
    key(SDL_KEYDOWN, k);
    key(SDL_KEYUP, k);
  }
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(WindowTest, TheWindowsFocusAndMinimiseReachItsListeners) {
  std::vector<WindowChange> changes;
  app->window().add(app->stage(), [&](WindowChange c) { changes.push_back(c); });
  // Six events must give four changes. Maximising is not reported, and the restore after it is
  // dropped because the window wasn't minimised at that point.
  for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                      SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  EXPECT_TRUE(app->pollInput());
  // A restore from maximised is no return from minimised.
  EXPECT_EQ(changes, (std::vector<WindowChange>{WindowChange::focusLost, WindowChange::focusGained,
                                                WindowChange::minimised, WindowChange::restored}));
}

TEST_F(WindowTest, TheInputMethodComposesAndTheKeyboardFollowsTheFocus) {
  auto field = make<TextField>(app->stage(), 160, 300, 200, 30);
  std::vector<std::string> edits;
  field->setEditListener([&](const EditEvent& e) { edits.push_back(std::to_string(static_cast<int>(e.phase)) + e.text); });
  // The state of SDL's text input is brought into line with the focus during a poll, so each check
  // of it comes after one.
  EXPECT_TRUE(app->pollInput());
  EXPECT_FALSE(SDL_IsTextInputActive()) << "no keyboard without a field being edited";

  app->keyboard().set(field);
  EXPECT_TRUE(app->pollInput());
  EXPECT_TRUE(SDL_IsTextInputActive()) << "the keyboard shows with the focus";

  // Goes straight to the focused field, so there is committed text that the Backspace below could
  // wrongly delete.
  app->keyboard().type("a");
  // An unfinished composition is kept apart from the field's text and sends no edit event, which
  // is why "zhong" is absent from the list at the end.
  SDL_Event editing{};
  editing.type = SDL_TEXTEDITING;
  SDL_strlcpy(editing.edit.text, "zhong", sizeof editing.edit.text);
  SDL_PushEvent(&editing);
  key(SDL_KEYDOWN, SDLK_BACKSPACE);  // the input method's, while it composes
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(field->composition(), "zhong");
  EXPECT_EQ(field->text(), "a");

  // The commit replaces the composition: the finished character joins the text and the composition
  // is emptied.
  SDL_Event commit{};
  commit.type = SDL_TEXTINPUT;
  SDL_strlcpy(commit.text.text, "\xE4\xB8\xAD", sizeof commit.text.text);  // 中
  SDL_PushEvent(&commit);
  EXPECT_TRUE(app->pollInput());
  EXPECT_EQ(field->text(), "a\xE4\xB8\xAD");
  EXPECT_EQ(field->composition(), "");

  // Taking the focus away ends editing with phase 2, distinct from the 3 that a submit gives.
  app->keyboard().clear();
  EXPECT_TRUE(app->pollInput());
  EXPECT_FALSE(SDL_IsTextInputActive()) << "the keyboard hides when editing ends";
  EXPECT_EQ(edits, (std::vector<std::string>{"0", "1a", "1a\xE4\xB8\xAD", "2a\xE4\xB8\xAD"}));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(app->pollInput());
}

}  // namespace
}  // namespace engine
