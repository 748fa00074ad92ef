#include "engine/scene/scene.h"

namespace engine {

Scene::~Scene() = default;

}  // namespace engine
