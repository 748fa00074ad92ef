#include "engine/input/touch.h"

#include <algorithm>

#include "engine/display/group.h"
#include "engine/display/text_field.h"
#include "engine/input/keyboard_focus.h"

namespace engine {

namespace {
// Front to back: later children before earlier ones, a child before its group.
void collectHits(const std::shared_ptr<DisplayObject>& o, double x, double y,
                 std::vector<std::shared_ptr<DisplayObject>>& out) {
  // Returning here skips the children too, so a hidden group hides its whole subtree from touches.
  if (!o->isVisible || o->alpha <= 0) return;
  if (o->childrenHit(x, y)) {
    const auto& kids = o->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(*it, x, y, out);
  }
  if (o->takesTouches() && o->hits(x, y)) out.push_back(o);
}
}  // namespace

TouchDispatcher::TouchDispatcher(Group& root, KeyboardFocus* keyboard) : root_(root), keyboard_(keyboard) {}

DisplayObject* TouchDispatcher::topAt(double x, double y) const {
  std::vector<std::shared_ptr<DisplayObject>> hits;
  for (auto k = root_.children().rbegin(); k != root_.children().rend() && hits.empty(); ++k) collectHits(*k, x, y, hits);
  return hits.empty() ? nullptr : hits.front().get();
}

bool TouchDispatcher::dispatch(TouchPhase phase, double x, double y, int touchId) {
  if (blocked_) return false;
  const bool last = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  if (phase == TouchPhase::Began) {
    starts_[touchId] = {x, y};
    dropped_.erase(touchId);
  } else if (dropped_.count(touchId)) {
    if (last) {
      dropped_.erase(touchId);
      starts_.erase(touchId);
      last_.erase(touchId);
    }
    return true;
  }
  last_[touchId] = {x, y};
  const auto start = starts_.count(touchId) ? starts_[touchId] : std::make_pair(x, y);
  bool consumed = false;
  // A touch that is ending now ends as it is, whatever its handler cancels.
  ending_ = last ? touchId : -1;

  auto it = focus_.find(touchId);
  if (it != focus_.end()) {
    auto target = it->second.lock();
    if (target && !target->isRemoved()) {
      TouchEvent e{phase, x, y, start.first, start.second, touchId, target.get(), *this};
      consumed = target->dispatchTouch(e);
    } else {
      focus_.erase(touchId);
    }
    if (last) {
      focus_.erase(touchId);
      starts_.erase(touchId);
      last_.erase(touchId);
    }
    return consumed;
  }

  std::vector<std::shared_ptr<DisplayObject>> hits;
  for (auto k = root_.children().rbegin(); k != root_.children().rend(); ++k) collectHits(*k, x, y, hits);
  if (root_.hasTouchListener()) hits.push_back(root_.shared_from_this());
  // A touch that begins anywhere but on the field being edited ends the editing, as on a phone.
  if (phase == TouchPhase::Began && keyboard_) {
    if (TextField* editing = keyboard_->focused()) {
      const bool onField = std::any_of(hits.begin(), hits.end(), [editing](const auto& h) { return h.get() == editing; });
      if (!onField) keyboard_->clear();
    }
  }
  for (auto& target : hits) {
    // A handler earlier in the list may have removed this one.
    if (target->isRemoved()) continue;
    auto field = phase == TouchPhase::Began && keyboard_ ? std::dynamic_pointer_cast<TextField>(target) : nullptr;
    if (field) {
      keyboard_->set(field);
      if (!target->hasTouchListener()) {
        consumed = true;
        break;
      }
    }
    TouchEvent e{phase, x, y, start.first, start.second, touchId, target.get(), *this};
    if (target->dispatchTouch(e)) {
      consumed = true;
      break;
    }
    // Focus taken by a handler that did not consume still routes the rest of this touch there.
    if (focus_.count(touchId)) break;
  }
  if (last) {
    focus_.erase(touchId);
    starts_.erase(touchId);
    last_.erase(touchId);
  }
  return consumed;
}

void TouchDispatcher::cancelWithin(const DisplayObject& root) {
  std::vector<std::pair<int, std::shared_ptr<DisplayObject>>> held;
  for (const auto& [id, weak] : focus_) {
    if (id == ending_) continue;
    auto target = weak.lock();
    if (!target || target->isRemoved()) continue;
    for (const DisplayObject* o = target.get(); o; o = o->parent()) {
      if (o != &root) continue;
      held.emplace_back(id, target);
      break;
    }
  }
  // The handlers run after the walk: they may release or take focus.
  for (auto& [id, target] : held) {
    focus_.erase(id);
    dropped_.insert(id);
    const auto start = starts_.count(id) ? starts_[id] : std::make_pair(0.0, 0.0);
    const auto at = last_.count(id) ? last_[id] : start;
    TouchEvent e{TouchPhase::Cancelled, at.first, at.second, start.first, start.second, id, target.get(), *this};
    target->dispatchTouch(e);
  }
}

void TouchDispatcher::setFocus(const std::shared_ptr<DisplayObject>& object, int touchId) {
  if (object) focus_[touchId] = object;
  else focus_.erase(touchId);
}

void TouchDispatcher::setFocus(DisplayObject* object, int touchId) {
  if (!object) {
    focus_.erase(touchId);
    return;
  }
  focus_[touchId] = object->weak_from_this();
}

void TouchDispatcher::releaseFocus(int touchId) { focus_.erase(touchId); }

// A stale entry reads as null here and stays in the map until dispatch() or a release erases it.
DisplayObject* TouchDispatcher::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it == focus_.end()) return nullptr;
  auto o = it->second.lock();
  return o && !o->isRemoved() ? o.get() : nullptr;
}

}  // namespace engine
