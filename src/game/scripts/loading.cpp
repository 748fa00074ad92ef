#include "game/scripts/loading.h"

#include "engine/app/app.h"
#include "engine/display/image.h"
#include "game/scene_context.h"
#include "game/scripts/data/database.h"
#include "game/net/ranking_client.h"

namespace quobs {

namespace {

constexpr int kBackgroundRow = 28;
constexpr int kCloudRow = 29;

}  // namespace

void Loading::create() {
  engine::App& app = *context_.app;
  const double w = app.content().width;
  const double h = app.content().height;
  const ImageRecord& bg = context_.gWS->row(kBackgroundRow);
  auto background = engine::make<engine::Image>(view(), bg.path, bg.width, bg.height);
  background->x = w / 2;
  background->y = h / 2;

  struct Placement {
    double left, y, scale, alpha, drift, wrapAt, restartAt;
  };
  const Placement placements[3] = {
      {w * 0.5, h * 0.5 + 120, 0.4, 0.2, 0.1, 40 - 128, w - 20},
      {100, h * 0.5, 0.7, 0.25, 0.15, 40 - 128, w - 12},
      {w - 50, 150, 1.0, 0.3, 0.2, -128, w},
  };
  const ImageRecord& cloud = context_.gWS->row(kCloudRow);
  for (int i = 0; i < 3; ++i) {
    const Placement& p = placements[i];
    auto image = engine::make<engine::Image>(view(), cloud.path, cloud.width, cloud.height);
    image->xScale = image->yScale = p.scale;
    image->alpha = p.alpha;
    image->y = p.y;
    image->id = "cloud " + std::to_string(i + 1);
    clouds_[i] = Cloud{image, p.left, p.drift, p.wrapAt, p.restartAt};
  }
  placeClouds();
}

void Loading::placeClouds() {
  for (Cloud& c : clouds_) {
    const double halfWidth = c.image->width() * c.image->xScale / 2;
    c.image->x = c.left + halfWidth;
  }
}

void Loading::enter() {
  engine::App& app = *context_.app;
  drift_ = app.frames().add(*this, [this](double) {
    for (Cloud& c : clouds_) {
      c.left -= c.drift;
      if (c.left <= c.wrapAt) c.left = c.restartAt;
    }
    placeClouds();
  });
  // Sent without waiting for the answer.
  context_.ranking->registerDevice();
  const bool tutorialDone = context_.data && context_.data->global->tutorial.value_or(0) >= 1;
  app.scenes().gotoScene(tutorialDone ? "mainmenu" : "tutorial1");
}

void Loading::exit() {
  context_.app->frames().remove(drift_);
  drift_ = 0;
}

}  // namespace quobs
