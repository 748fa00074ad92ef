#include "engine/scene/scene_manager.h"

#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/input/touch.h"

namespace engine {

namespace {
constexpr double kSlideMs = 200;
// A change asked for while entering may ask for another; a cycle must not hang the frame.
constexpr int kMaxChangesPerApply = 16;
}  // namespace

std::optional<SceneEffect> sceneEffectNamed(const std::string& name) {
  if (name.empty() || name == "none") return SceneEffect::None;
  if (name == "slideRight") return SceneEffect::SlideRight;
  return std::nullopt;
}

SceneManager::SceneManager(Group& parent, TweenManager& tweens, TouchDispatcher* touches, double contentWidth)
    : parent_(parent), tweens_(tweens), touches_(touches), width_(contentWidth) {}

SceneManager::~SceneManager() {
  // Destroy in a defined order: the current scene exits first, then every scene is destroyed.
  if (Scene* s = find(current_)) s->exit();
  while (!live_.empty()) destroyScene(live_.begin()->first);
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
  factories_[name] = std::move(factory);
}

void SceneManager::gotoScene(const std::string& name, SceneEffect effect) {
  if (!factories_.count(name)) {
    logLine("no scene named " + name);
    return;
  }
  pending_ = std::make_pair(name, effect);
}

void SceneManager::apply() {
  for (int i = 0; i < kMaxChangesPerApply && pending_; ++i) {
    auto [name, effect] = *pending_;
    pending_.reset();
    if (name == current_) continue;
    switchTo(name, effect);
  }
}

Scene* SceneManager::find(const std::string& name) const {
  auto it = live_.find(name);
  return it == live_.end() ? nullptr : it->second.get();
}

void SceneManager::switchTo(const std::string& name, SceneEffect effect) {
  Scene* old = find(current_);
  const std::string oldName = current_;
  if (old) old->exit();
  if (!current_.empty()) previous_ = current_;
  current_ = name;

  Scene* next = find(name);
  const bool fresh = next == nullptr;
  if (fresh) {
    auto made = factories_[name]();
    if (!made) {
      logLine("scene " + name + " could not be made");
      current_ = previous_.value_or("");
      return;
    }
    made->name_ = name;
    made->view_ = Group::create(&parent_);
    next = made.get();
    live_[name] = std::move(made);
  } else {
    parent_.insert(next->viewPtr());
  }
  next->view().isVisible = true;
  next->view().x = 0;
  next->view().y = 0;
  if (fresh) {
    next->load();
    // load may already have asked for the scene to go; it still gets built.
    if (find(name) == next) next->create();
  }
  if (find(name) != next) return;
  // load or create may have removed every other scene, the one left among them.
  old = find(oldName);

  if (effect == SceneEffect::SlideRight && old) {
    // Both views move right together: the new one comes in from the left, the old one leaves.
    ++transitioning_;
    if (touches_) touches_->setBlocked(true);
    auto oldView = old->viewPtr();
    auto newView = next->viewPtr();
    newView->x = -width_;
    tweens_.to(oldView, {.time = kSlideMs, .x = width_});
    const std::string entering = name;
    tweens_.to(newView, {.time = kSlideMs, .x = 0.0, .onComplete = [this, oldView, entering] {
                           oldView->isVisible = false;
                           oldView->x = 0;
                           if (--transitioning_ == 0 && touches_) touches_->setBlocked(false);
                           if (Scene* s = find(entering); s && current_ == entering) s->enter();
                         }});
    return;
  }
  if (old) old->view().isVisible = false;
  next->enter();
}

void SceneManager::destroyScene(const std::string& name) {
  auto it = live_.find(name);
  if (it == live_.end()) return;
  // Taken out of the map first, so a destroy handler that asks about scenes sees it gone.
  std::unique_ptr<Scene> scene = std::move(it->second);
  live_.erase(it);
  scene->destroy();
  scene->endLife();
  scene->view().removeSelf();
}

void SceneManager::removeAll() {
  std::vector<std::string> names;
  for (const auto& [n, s] : live_)
    if (n != current_) names.push_back(n);
  for (const auto& n : names) destroyScene(n);
}

void SceneManager::removeScene(const std::string& name) {
  if (name == current_) return;
  destroyScene(name);
}

}  // namespace engine
