/*
 * Runs short editing scripts against a focused text field and compares the text, the pending
 * composition and the events sent. Input goes to KeyboardFocus, which passes it to the field it
 * was given with set(); the field then reports to its edit listener. Composed text stays apart
 * from typed text until type() commits it.
 */
#include "engine/input/keyboard_focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display/stage.h"
#include "engine/display/text_field.h"

namespace engine {
namespace {

// A maxBytes of 0 means no limit. text and composition are the field's state after input has run.
struct EditCase {
  const char* name;
  std::size_t maxBytes;
  std::function<void(KeyboardFocus&)> input;
  std::string text, composition;
  std::vector<std::string> events;  // "phase:text" after Began
};

// ñ is two bytes, 中 three.
const EditCase kEdits[] = {
    {"composition shows but is not typed", 0,
     [](KeyboardFocus& k) {
       k.type("Jo");
       k.compose("\xE4\xB8");  // not UTF-8: refused
       k.compose("zh");
     },
     "Jo", "zh", {"edited:Jo"}},
    {"commit replaces the composition", 0,
     [](KeyboardFocus& k) {
       k.compose("zhong");
       k.type("\xE4\xB8\xAD");
     },
     "\xE4\xB8\xAD", "", {"edited:\xE4\xB8\xAD"}},
    {"an empty composition ends it", 0,
     [](KeyboardFocus& k) {
       k.compose("n");
       // Nothing was typed, so ending the composition this way sends no event.
       k.compose("");
     },
     "", "", {}},
    {"malformed typed text is refused whole", 0, [](KeyboardFocus& k) { k.type("a\xFF"); }, "", "", {}},
    {"the limit cuts between characters", 4,
     [](KeyboardFocus& k) {
       k.type("ab");
       // "ab" takes 2 of the 4 bytes and the first ñ the other 2; the second ñ is dropped and the
       // part that fits is kept.
       k.type("\xC3\xB1\xC3\xB1");
     },
     "ab\xC3\xB1", "", {"edited:ab", "edited:ab\xC3\xB1"}},
    {"a full field takes nothing and says nothing", 2,
     [](KeyboardFocus& k) {
       k.type("ab");
       k.type("c");
     },
     "ab", "", {"edited:ab"}},
    {"losing the focus drops the composition", 0,
     [](KeyboardFocus& k) {
       k.compose("ka");
       // The composition isn't committed when the focus goes, so the ended event carries empty
       // text.
       k.clear();
     },
     "", "", {"ended:"}},
};

TEST(KeyboardFocusEditing, CompositionLimitAndUtf8) {
  for (const auto& c : kEdits) {
    Stage stage{{320, 480}, nullptr};
    KeyboardFocus keyboard;
    auto field = make<TextField>(stage, 160, 300, 200, 30);
    field->setMaxBytes(c.maxBytes);
    std::vector<std::string> events;
    field->setEditListener([&](const EditEvent& e) {
      static const char* phases[] = {"began", "edited", "ended", "submitted"};
      // The phase serves as an index, so the names must keep the order of the enum. Began is left
      // out because set() causes it in every case.
      if (e.phase != EditPhase::Began) events.push_back(std::string(phases[static_cast<int>(e.phase)]) + ":" + e.text);
    });
    keyboard.set(field);
    c.input(keyboard);
    EXPECT_EQ(field->text(), c.text) << c.name;
    EXPECT_EQ(field->composition(), c.composition) << c.name;
    // The keyboard's own view of a pending composition must agree with what the field shows.
    EXPECT_EQ(keyboard.composing(), !c.composition.empty()) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
  }
}

}  // namespace
}  // namespace engine
