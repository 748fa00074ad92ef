// Rules of the screens that an audit of the game found broken, one row each, played on the whole
// game in process: taps in one frame while a screen leaves, what the shop's open tabs push aside,
// the info cards under a moving finger, and the sizes and places of the achievement cards' texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/clip_group.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/input/touch.h"
#include "game/scene_names.h"
#include "game/scene_registry.h"
#include "screen_rig.h"
#include "support/unique_test_dir.h"

namespace quobs {
namespace {

using engine::TouchPhase;
using testing::findId;

constexpr double kHubReadyMs = 1900;
constexpr double kSettleMs = 1500;

class Play {
 public:
  Play() { registerScenes(*rig.app, *rig.services); }

  void go(const char* scene, double ms = kSettleMs) {
    rig.app->scenes().gotoScene(scene);
    rig.app->step(ms);
  }
  void step(double ms) { rig.app->step(ms); }
  std::string scene() const { return rig.app->scenes().currentName(); }

  const engine::DisplayObject& object(const std::string& id) const {
    const engine::DisplayObject* found = findId(rig.app->stage(), id);
    if (!found) throw std::runtime_error("no visible " + id);
    return *found;
  }
  engine::Bounds bounds(const std::string& id) const { return object(id).contentBounds(); }

  /// Taps each control at the middle of its part on the screen, one after another in one frame.
  void tapInOneFrame(const std::vector<std::string>& ids) {
    std::vector<std::pair<double, double>> points;
    for (const std::string& id : ids) {
      const engine::Bounds b = bounds(id);
      points.emplace_back((std::max(b.xMin, 0.0) + std::min(b.xMax, width())) / 2, (b.yMin + b.yMax) / 2);
    }
    for (const auto& [x, y] : points) tapAt(x, y);
  }
  void tapAt(double x, double y) {
    rig.app->touches().dispatch(TouchPhase::Began, x, y);
    rig.app->touches().dispatch(TouchPhase::Ended, x, y);
  }

  double width() const { return rig.app->content().width; }
  GlobalRow& global() { return rig.database->getGlobal(); }

  testing::ScreenRig rig;
};

// The hub of "VEZ-OZU" with a full gift box, ready for every control.
void openFullHub(Play& play) {
  ASSERT_TRUE(play.rig.database->setPartidasJugadasCajas(10));
  play.rig.context.modo = 0;
  play.go(scene::kStore, kHubReadyMs);
  ASSERT_EQ(play.scene(), scene::kStore);
}

// The scene a hub ends on after two taps in one frame, and the box counter then.
void hubTwoTaps(Play& play, const std::string& first, const std::string& second, const char* expected,
                std::int64_t counter) {
  openFullHub(play);
  play.tapInOneFrame({first, second});
  play.step(300);
  EXPECT_EQ(play.scene(), expected) << first << " then " << second;
  EXPECT_EQ(play.global().partidas_jugadas_cajas, counter);
}

// A text of `font` at `size` whose width lies in [from, to), measured on stage: prefixes of a few
// sentences, each with a few endings, tried until one fits. Empty when none does.
std::string textOfWidth(engine::Group& stage, const std::string& font, double size, double from, double to) {
  const char* sentences[] = {"Finish a long row of quick games without a single break in between them",
                             "Remove every single hat of the board in one careful and patient turn",
                             "Wear the crown of hats with pride until the very last tick of the clock"};
  const char* endings[] = {"", ".", "!", " i", ",", " il"};
  for (const char* sentence : sentences) {
    const std::string whole = sentence;
    for (std::size_t n = 1; n <= whole.size(); ++n) {
      for (const char* ending : endings) {
        const std::string candidate = whole.substr(0, n) + ending;
        auto text = engine::make<engine::Text>(stage, candidate, 0, 0, font, size);
        const double w = text->width();
        text->removeSelf();
        if (w >= from && w < to) return candidate;
      }
    }
  }
  return "";
}

struct CardTexts {
  std::string descriptionSmall, descriptionLarge, phraseSmall, phraseLarge;
};

// The achievement list in English with the texts of cards 1 to 4 replaced: 1 and 2 locked, with
// descriptions just past and just short of 110 wide at size 13; 3 and 4 unlocked, with phrases just
// past and just short of 170.
CardTexts openCardsOnTheEdges(Play& play) {
  const std::string font = play.rig.lenguage->fontReg();
  engine::Group& stage = play.rig.app->stage();
  CardTexts t{textOfWidth(stage, font, 13, 110, 120), textOfWidth(stage, font, 13, 100, 110),
              textOfWidth(stage, font, 13, 170, 172), textOfWidth(stage, font, 13, 160, 170)};
  for (const std::string* s : {&t.descriptionSmall, &t.descriptionLarge, &t.phraseSmall, &t.phraseLarge})
    if (s->empty()) throw std::runtime_error("no fixture text of the width wanted in " + font);

  const std::filesystem::path dir = test_support::uniqueTestDir("quobs_card_texts");
  std::filesystem::create_directories(dir);
  nlohmann::json lang = nlohmann::json::parse(std::ifstream(std::filesystem::path(QUOBS_RESOURCE_DIR) / "lng_eng.json"));
  for (auto& record : lang["archivements"]) {
    const int id = record["id"].get<int>();
    if (id == 1) record["description"] = t.descriptionSmall;
    if (id == 2) record["description"] = t.descriptionLarge;
    if (id == 3) record["frase"] = t.phraseSmall;
    if (id == 4) record["frase"] = t.phraseLarge;
  }
  std::ofstream(dir / "lng_eng.json") << lang.dump();
  *play.rig.lenguage = Lenguage(dir, [](std::string_view) {});
  play.rig.lenguage->get(kLenguageEnglish);
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(play.rig.database->setBlock(3));
  EXPECT_TRUE(play.rig.database->setBlock(4));
  play.go(scene::kLogros);
  return t;
}

double sizeOf(const Play& play, const std::string& id) {
  return dynamic_cast<const engine::Text&>(play.object(id)).size();
}

struct Rule {
  const char* name;
  std::function<void(Play&)> check;
};

void PrintTo(const Rule& rule, std::ostream* os) { *os << rule.name; }

const Rule kRules[] = {
    {"a_full_box_tapped_then_the_record_in_one_frame_opens_the_box_and_pays_it",
     [](Play& play) {
       hubTwoTaps(play, "hub box", "hub record", scene::kPremioCaja, 0);
       // Paid: the first box ever also marks the first visit, in the same transaction.
       EXPECT_EQ(play.global().entra_caja, 1);
     }},
    {"the_record_tapped_then_a_full_box_in_one_frame_opens_the_record_and_keeps_the_box",
     [](Play& play) { hubTwoTaps(play, "hub record", "hub box", scene::kRecordIndividual, 10); }},
    {"play_tapped_then_a_full_box_in_one_frame_starts_the_game_and_keeps_the_box",
     [](Play& play) { hubTwoTaps(play, "hub play", "hub box", scene::kGame, 10); }},
    {"the_achievements_tapped_then_the_record_in_one_frame_open_the_achievements",
     [](Play& play) { hubTwoTaps(play, "hub logros", "hub record", scene::kLogros, 10); }},
    {"open_tabs_push_the_score_circle_and_the_buttons_wholly_off_the_screen",
     [](Play& play) {
       openFullHub(play);
       play.tapInOneFrame({"shop atomize"});
       play.step(1100);
       const engine::Bounds circle = play.bounds("hub box");
       EXPECT_GE(play.bounds("hub record").xMin, play.width());
       EXPECT_GE(circle.xMin, play.width());
       // The last unit of the screen at the box's height opens nothing.
       play.tapAt(play.width() - 0.5, (circle.yMin + circle.yMax) / 2);
       play.step(300);
       EXPECT_EQ(play.scene(), scene::kStore);
       EXPECT_EQ(play.global().partidas_jugadas_cajas, 10);
       play.tapInOneFrame({"shop upgrade"});
       play.step(1100);
       EXPECT_GE(play.bounds("hub logros").xMin, play.width());
       EXPECT_GE(play.bounds("hub ranking").xMin, play.width());
     }},
    {"info_cards_stand_still_under_a_moving_finger_and_the_next_peeks_in_by_30",
     [](Play& play) {
       play.go(scene::kInfo);
       const engine::Bounds first = play.bounds("info card 1");
       // Card 2 begins 30 before the right edge, and is drawn up to it.
       EXPECT_DOUBLE_EQ(play.bounds("info card 2").xMin, play.width() - 30);
       const auto clip = dynamic_cast<const engine::ClipGroup&>(play.object("info cards")).contentClip();
       ASSERT_TRUE(clip.has_value());
       EXPECT_GE(clip->xMax, play.width());
       const double y = (first.yMin + first.yMax) / 2;
       auto& touches = play.rig.app->touches();
       touches.dispatch(TouchPhase::Began, 200, y);
       touches.dispatch(TouchPhase::Moved, 120, y);
       play.step(100);
       EXPECT_DOUBLE_EQ(play.bounds("info card 1").xMin, first.xMin);
       touches.dispatch(TouchPhase::Ended, 120, y);
       play.step(500);
       // Turned on the release: card 2 in the middle, card 3 peeking in.
       EXPECT_DOUBLE_EQ(play.bounds("info card 2").xMin, first.xMin);
       EXPECT_DOUBLE_EQ(play.bounds("info card 3").xMin, play.width() - 30);
     }},
    {"a_second_continue_in_the_frame_of_the_first_is_ignored",
     [](Play& play) {
       play.rig.context.logrosConseguidos = LogrosConseguidos{{{6}, {7}, {31}}, 3};
       play.rig.context.contador_logros = 1;
       play.rig.context.id_logro_conseguido = 6;
       play.go(scene::kLogroConseguido);
       play.tapInOneFrame({"continue", "continue"});
       play.step(kSettleMs);
       ASSERT_EQ(play.scene(), scene::kLogroConseguido);
       EXPECT_EQ(dynamic_cast<const engine::Text&>(play.object("unlocked id")).text(), "7");
     }},
    {"card_descriptions_step_down_to_8_from_110_wide_and_phrases_from_170",
     [](Play& play) {
       openCardsOnTheEdges(play);
       EXPECT_EQ(sizeOf(play, "logro card 1 text"), 8);
       EXPECT_EQ(sizeOf(play, "logro card 2 text"), 13);
       EXPECT_EQ(sizeOf(play, "logro card 3 text"), 8);
       EXPECT_EQ(sizeOf(play, "logro card 4 text"), 13);
     }},
    {"the_counting_cards_centre_their_description_on_the_name",
     [](Play& play) {
       play.go(scene::kLogros);
       for (int id = 41; id <= 45; ++id) {
         const std::string card = "logro card " + std::to_string(id);
         EXPECT_DOUBLE_EQ(play.object(card + " text").contentX(), play.object(card + " name").contentX()) << card;
       }
     }},
};

class ScreenRules : public ::testing::TestWithParam<Rule> {};

TEST_P(ScreenRules, Hold) {
  Play play;
  GetParam().check(play);
}

INSTANTIATE_TEST_SUITE_P(Audit, ScreenRules, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quobs
