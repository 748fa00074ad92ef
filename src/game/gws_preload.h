#pragma once
// The start-up preload: the catalogue's first rows and every badge, loaded once and held hidden
// for the whole run so later screens show them without reading a file.

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "game/gws.h"

namespace engine {
class Assets;
}

namespace quobs {

/// Adds a hidden group to parent holding one hidden image per catalogue row 1 to 30 (at the row's
/// size) and one per badge (images/logros/<imagen>.png at 60 x 60, in the order given, normally the
/// 45 `imagen` of the language table), and reads each file now through assets: the variant its size
/// needs, held compressed until its first draw decodes it (each file once, however many rows name
/// it; assets may be null). Keep the returned group for the whole run.
std::shared_ptr<engine::Group> preloadImages(engine::Group& parent, engine::Assets* assets,
                                             const Catalogue& gws, const std::vector<std::string>& imagenes);

}  // namespace quobs
