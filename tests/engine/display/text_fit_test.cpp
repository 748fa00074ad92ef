// The three ways a text is fitted to its room, measured with a real font: each ends at the size
// its policy names, and a text that already fits keeps its own.

#include "engine/display/text_fit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/display/assets.h"
#include "engine/display/stage.h"

namespace engine {
namespace {

struct Case {
  const char* name;
  double size;
  double roomPerWidth;  // the room, as a share of the text's width at its own size
  TextFit policy;
  double expected;      // the size it ends at; 0: the proportional size
};

TEST(TextFit, EachPolicyEndsAtTheSizeItNames) {
  Assets assets(std::filesystem::temp_directory_path().string(), 1);
  ASSERT_FALSE(assets.fontFile("DejaVu Sans").empty());
  Stage stage({320, 568}, &assets);
  const Case cases[] = {
      {"steps: fits at once", 20, 1.5, SizeSteps{{20, 16, 12}}, 20},
      {"steps: the second", 20, 0.9, SizeSteps{{20, 16, 12}}, 16},
      {"steps: none fits, the last", 20, 0.1, SizeSteps{{20, 16, 12}}, 12},
      {"steps: exactly as wide is too wide", 20, 1.0, SizeSteps{{20, 16}}, 16},
      {"by one: fits at once", 20, 1.5, ShrinkByOne{8}, 20},
      {"by one: one size down", 20, 0.97, ShrinkByOne{8}, 19},
      {"by one: stops at the smallest", 20, 0.1, ShrinkByOne{8}, 8},
      {"proportional: fits, unchanged", 20, 1.5, Proportional{}, 20},
      {"proportional: as wide as the room", 20, 0.5, Proportional{}, 0},
  };
  for (const Case& c : cases) {
    auto text = make<Text>(stage, "Quobs quobs quobs", 160, 100, "DejaVu Sans", c.size);
    const double room = text->width() * c.roomPerWidth;
    fitText(*text, room, c.policy);
    if (c.expected > 0) {
      EXPECT_DOUBLE_EQ(text->size(), c.expected) << c.name;
    } else {
      EXPECT_LT(text->size(), c.size) << c.name;
      EXPECT_NEAR(text->width(), room, room * 0.05) << c.name;
    }
  }
}

}  // namespace
}  // namespace engine
