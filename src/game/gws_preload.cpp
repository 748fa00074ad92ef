#include "game/gws_preload.h"

#include <algorithm>

#include "engine/display/assets.h"
#include "engine/display/image.h"

namespace quobs {
namespace {

constexpr double kBadgeSize = 60;

void hold(engine::Group& group, engine::Assets* assets, const std::string& path, double w, double h) {
  auto image = engine::make<engine::Image>(group, path, w, h);
  image->isVisible = false;
  // Assets holds the file of the variant this size needs, compressed, read once however many rows
  // name it; the first draw decodes it without touching the disk. A missing file is logged there.
  if (assets) assets->preload(path, w, h);
}

}  // namespace

std::shared_ptr<engine::Group> preloadImages(engine::Group& parent, engine::Assets* assets,
                                             const Catalogue& gws, const std::vector<std::string>& imagenes) {
  auto group = engine::Group::create(&parent);
  group->isVisible = false;
  const int rows = std::min(kPreloadedRows, gws.size());
  for (int n = 1; n <= rows; ++n) {
    const ImageRecord& record = gws.row(n);
    hold(*group, assets, record.path, record.width, record.height);
  }
  for (const std::string& imagen : imagenes) {
    hold(*group, assets, badgePath(imagen), kBadgeSize, kBadgeSize);
  }
  return group;
}

}  // namespace quobs
