#include "game/scripts/utiles/popshare.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "game/scripts/utiles/lenguage.h"
#include "screen_rig.h"

namespace quobs {
namespace {

// The panel's expected size, then its centre when hidden outside the edge and when shown.
struct PanelCase {
  const char* location;
  double width, height;
  double outX, outY, inX, inY;
};

// The headless content area is 320 by 568.
TEST(SlidePanel, LiesOutsideItsEdgeAndSlidesInUntilWhollyInside) {
  // A panel is a third of the screen deep, and its centre lies half that depth from the edge. At
  // the top that is a height of 568 / 3, with the centre at -568 / 6 outside and 568 / 6 inside.
  // The unknown "middle" behaves as "top".
  const PanelCase cases[] = {
      {"top", 320, 568.0 / 3, 160, -568.0 / 6, 160, 568.0 / 6},
      {"bottom", 320, 568.0 / 3, 160, 568 + 568.0 / 6, 160, 568 - 568.0 / 6},
      {"left", 320.0 / 3, 568, -320.0 / 6, 284, 320.0 / 6, 284},
      {"right", 320.0 / 3, 568, 320 + 320.0 / 6, 284, 320 - 320.0 / 6, 284},
      {"middle", 320, 568.0 / 3, 160, -568.0 / 6, 160, 568.0 / 6},
  };
  testing::ScreenRig rig;
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.location);
    int completions = 0;
    PanelOptions options;
    options.location = c.location;
    options.onComplete = [&completions] { ++completions; };
    auto panel = newPanel(*rig.app, rig.app->stage(), options);
    EXPECT_DOUBLE_EQ(panel->width(), c.width);
    EXPECT_DOUBLE_EQ(panel->height(), c.height);
    EXPECT_DOUBLE_EQ(panel->group().x, c.outX);
    EXPECT_DOUBLE_EQ(panel->group().y, c.outY);
    panel->show();
    // Long enough for the whole slide, so the position read next is the resting one.
    rig.app->step(600);
    EXPECT_NEAR(panel->group().x, c.inX, 1e-9);
    EXPECT_NEAR(panel->group().y, c.inY, 1e-9);
    EXPECT_EQ(panel->completeState(), "shown");
    // Shown stays shown: no second slide.
    panel->show();
    rig.app->step(600);
    // Still 1 after the second show(): the call on a shown panel started no slide and reported
    // nothing.
    EXPECT_EQ(completions, 1);
    panel->hide();
    rig.app->step(600);
    EXPECT_NEAR(panel->group().x, c.outX, 1e-9);
    EXPECT_NEAR(panel->group().y, c.outY, 1e-9);
    EXPECT_EQ(panel->completeState(), "hidden");
    EXPECT_EQ(completions, 2);
  }
}

TEST(SlidePanel, ASlideEndsQuietlyWhenThePanelGoesFirst) {
  testing::ScreenRig rig;
  int completions = 0;
  PanelOptions options;
  options.onComplete = [&completions] { ++completions; };
  auto panel = newPanel(*rig.app, rig.app->stage(), options);
  panel->show();
  // Stops partway, so the slide is still running when the panel is destroyed; the longer step
  // after that would bring a late completion to light.
  rig.app->step(100);
  panel.reset();
  rig.app->step(600);
  EXPECT_EQ(completions, 0);
}

// The phrase 110 below the middle: in the language's quotes at 16 when that fits in 280, otherwise bare.
TEST(ShareImage, APhraseTooWideWithItsQuotesIsDrawnWithout) {
  testing::ScreenRig rig;
  struct Case {
    std::string frase;
    std::string drawn;
    double size;
  };
  const std::string longFrase = "A phrase far too long to fit in the band at any size";
  const Case cases[] = {{"Nice start!", "„Nice start!“", 16}, {longFrase, longFrase, 16}};
  for (const Case& c : cases) {
    Archivement logro;
    logro.imagen = "logro_6";
    logro.frase = c.frase;
    auto image = composeLogroImage(rig.app->stage(), logro,
                                   {"DejaVu Sans", "DejaVu Sans:bold", "Warm-Up", "„", "“", "GRATIS LADEN"});
    const engine::Text* phrase = nullptr;
    const engine::Text* badgeWords = nullptr;
    for (const auto& child : image->children()) {
      auto* text = dynamic_cast<const engine::Text*>(child.get());
      if (text && text->y == 110) phrase = text;
      if (text && text->text() == "GRATIS LADEN") badgeWords = text;
    }
    ASSERT_NE(phrase, nullptr);
    // The store badge carries the language's words, inside its 86 of width.
    ASSERT_NE(badgeWords, nullptr);
    EXPECT_LE(badgeWords->width(), 86 - 14);
    EXPECT_EQ(phrase->text(), c.drawn);
    EXPECT_EQ(phrase->size(), c.size);
    // However long the phrase, the image is the square: what it renders is 330 by 330.
    const engine::Bounds b = image->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMax - b.xMin, kShareImageSize);
    EXPECT_DOUBLE_EQ(b.yMax - b.yMin, kShareImageSize);
    image->removeSelf();
  }
}

}  // namespace
}  // namespace quobs
