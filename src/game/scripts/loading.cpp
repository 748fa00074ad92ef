#include "game/scripts/loading.h"

#include "engine/app/app.h"
#include "engine/display/image.h"
#include "engine/input/frame_listeners.h"
#include "game/scene_context.h"
#include "game/scripts/data/database.h"
#include "game/net/ranking_client.h"
#include "game/scene_names.h"

namespace quobs {

void Loading::create() {
  const double w = width();
  const double h = height();
  image(view(), GwsRow::bg, w / 2, h / 2);

  struct Placement {
    double left, y, scale, alpha, drift, wrapAt, restartAt;
  };
  const Placement placements[3] = {
      {w * 0.5, h * 0.5 + 120, 0.4, 0.2, 0.1, 40 - 128, w - 20},
      {100, h * 0.5, 0.7, 0.25, 0.15, 40 - 128, w - 12},
      {w - 50, 150, 1.0, 0.3, 0.2, -128, w},
  };
  for (int i = 0; i < 3; ++i) {
    const Placement& p = placements[i];
    auto cloud = image(view(), GwsRow::cloud, 0, p.y);
    cloud->xScale = cloud->yScale = p.scale;
    cloud->alpha = p.alpha;
    cloud->id = "cloud " + std::to_string(i + 1);
    clouds_[i] = Cloud{cloud, p.left, p.drift, p.wrapAt, p.restartAt};
  }
  placeClouds();
  // The drift is the scene's own work: it waits while the scene is left and goes on on return.
  app().frames().add(*this, [this](double) {
    for (Cloud& c : clouds_) {
      c.left -= c.drift;
      if (c.left <= c.wrapAt) c.left = c.restartAt;
    }
    placeClouds();
  });
}

void Loading::placeClouds() {
  for (Cloud& c : clouds_) {
    // The image is placed by its centre and its width excludes the scale: one 100 wide at scale
    // 0.4 is drawn 40 wide, so a left edge of 10 gives x = 30.
    const double halfWidth = c.image->width() * c.image->xScale / 2;
    c.image->x = c.left + halfWidth;
  }
}

void Loading::enter() {
  // Sent without waiting for the answer.
  ranking().registerDevice();
  const bool tutorialDone = database().cachedGlobal().tutorial.value_or(0) >= 1;
  if (!tutorialDone) {
    leaveTo(scene::kTutorial1);
    return;
  }
  // A game closed between its end and its evaluation is evaluated (its unlocks shown) first.
  const bool pending = database().oldestPartidaPendiente().has_value();
  leaveTo(pending ? scene::kPasarelaIntermedia : scene::kMainmenu);
}

}  // namespace quobs
