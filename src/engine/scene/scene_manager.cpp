#include "engine/scene/scene_manager.h"

#include <algorithm>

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

SceneManager::SceneManager(Group& parent, TouchDispatcher* touches, double contentWidth)
    : parent_(parent), touches_(touches), width_(contentWidth) {}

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

void SceneManager::update(double deltaMs) {
  if (!slide_) return;
  slide_->elapsedMs += deltaMs;
  const double t = std::min(1.0, slide_->elapsedMs / kSlideMs);
  if (auto v = slide_->leaving.lock()) v->x = width_ * t;
  if (auto v = slide_->entering.lock()) v->x = -width_ * (1 - t);
  if (t >= 1) finishSlide();
}

void SceneManager::finishSlide() {
  Slide slide = *slide_;
  slide_.reset();
  if (touches_) touches_->setBlocked(false);
  if (auto v = slide.leaving.lock()) {
    v->isVisible = false;
    v->x = 0;
  }
  if (auto v = slide.entering.lock()) v->x = 0;
  if (Scene* s = find(slide.enteringName); s && current_ == slide.enteringName) s->enter();
}

void SceneManager::switchTo(const std::string& name, SceneEffect effect) {
  // A change during a slide ends the slide first, as if its time had run out.
  if (slide_) finishSlide();
  Scene* old = find(current_);
  const std::string oldName = current_;
  if (old) {
    old->exit();
    old->view().holdWork(true);
  }
  const std::optional<std::string> previousBefore = previous_;
  if (!current_.empty()) previous_ = current_;
  current_ = name;

  Scene* next = find(name);
  const bool fresh = next == nullptr;
  if (fresh) {
    auto made = factories_[name]();
    if (!made) {
      logLine("scene " + name + " could not be made");
      // The old scene stays: it is entered again rather than left frozen on screen.
      current_ = oldName;
      previous_ = previousBefore;
      if (old) {
        old->view().holdWork(false);
        old->view().childrenTouchable = true;
        old->enter();
      }
      return;
    }
    made->name_ = name;
    made->view_ = Group::create(&parent_);
    next = made.get();
    live_[name] = std::move(made);
  } else {
    parent_.insert(next->viewPtr());
  }
  next->view().holdWork(false);
  // Every visit shows the view afresh: in place and open to touches (it closes them when it leaves).
  next->view().isVisible = true;
  next->view().childrenTouchable = true;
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
    slide_ = Slide{old->viewPtr(), next->viewPtr(), name, 0};
    next->view().x = -width_;
    if (touches_) touches_->setBlocked(true);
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
