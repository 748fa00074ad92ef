// The ranking screen against a canned listing service: an answer taken while the screen shows
// draws its panel; one taken on the way out (after back, before the scene changes) draws nothing.
#include "game/scripts/ranking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/display/stage.h"
#include "engine/input/touch.h"
#include "game/net/ranking_records.h"
#include "net/canned_server.h"
#include "screen_rig.h"

namespace quobs {
namespace {

using engine::testing_net::CannedServer;
using engine::testing_net::Reply;

// Depth first, the root itself included. Visibility is not considered, unlike the rig's own
// findId, so a hidden object counts as found. Null when no id matches.
const engine::DisplayObject* findId(const engine::DisplayObject& root, const std::string& id) {
  if (root.id == id) return &root;
  for (const auto& child : root.children()) {
    if (const auto* found = findId(*child, id)) return found;
  }
  return nullptr;
}

// One body serves both listings: a single ranked row, plus the player's own row at position 4.
constexpr const char* kListing =
    R"({"success": true, "records": [{"user": "Ana", "record": 500}], "record": {"user": "Yo", "record": 90},
        "position": 4})";

// The run that stays is the control: it shows that the same answers do draw the panels, so their
// absence in the other run comes from leaving.
TEST(RankingScreen, AnAnswerTakenOnTheWayOutDrawsNothing) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "back touched first" : "left alone");
    CannedServer server({{"/quobs/records/move/json/10/test-device", Reply{200, kListing, 100}},
                         {"/quobs/records/time/json/10/test-device", Reply{200, kListing, 100}}});
    testing::ScreenRig rig;
    ASSERT_TRUE(rig.database->setValidarRecord(1));
    RankingClient client(rig.app->http(), server.url(""), server.url(""), {"test-device", "desktop", "ES"},
                         rankingRecordsOf(*rig.database), [](std::string_view) {});
    ScreenServices services = *rig.services;
    // The rig's services with only the ranking client replaced by the one that talks to the canned
    // server. The factory below captures this by reference and ignores its argument, so it must
    // outlive the showing of the scene.
    ScreenServices mine{services.app, services.context, services.lenguage, services.sounds, services.catalogue,
                        services.database, client, services.settings};
    rig.show("ranking", [&mine](const ScreenServices&) { return std::make_unique<Ranking>(mine); });
    rig.app->step(600);
    if (leave) {
      const auto* back = findId(rig.app->stage(), "back");
      ASSERT_NE(back, nullptr);
      // Touching the middle of the bounds keeps the test independent of the button's position and
      // anchor.
      const auto box = back->contentBounds();
      const double x = (box.xMin + box.xMax) / 2;
      const double y = (box.yMin + box.yMax) / 2;
      rig.app->touches().dispatch(engine::TouchPhase::Began, x, y);
      rig.app->touches().dispatch(engine::TouchPhase::Ended, x, y);
    }
    // Both answers are in before the next frame takes them; the way out lasts 200 ms after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    rig.app->step(34);
    // Only the staying run may wait longer, up to 20 rounds of 50 ms, for a slow machine. The
    // leaving run is judged after its single frame.
    for (int i = 0; i < 20 && !leave && !findId(rig.app->stage(), "ranking moves 1"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      rig.app->step(34);
    }
    EXPECT_EQ(findId(rig.app->stage(), "ranking moves 1") != nullptr, !leave);
    EXPECT_EQ(findId(rig.app->stage(), "ranking time 1") != nullptr, !leave);
    // Both requests went out in either run, so a missing panel is not a missing request.
    EXPECT_EQ(server.received().size(), 2u);
  }
}

}  // namespace
}  // namespace quobs
