/*
 * Passes itself to setStage as root, and removes its children when destroyed.
 */
#include "engine/display/stage.h"

namespace engine {

Stage::Stage(ContentSize content, Assets* assets) : content_(content), assets_(assets) { setStage(this); }

Stage::~Stage() { removeAll(); }

}  // namespace engine
