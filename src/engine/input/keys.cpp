#include "engine/input/keys.h"

#include <algorithm>

namespace engine {

std::uint64_t KeyListeners::add(const Owner& owner, std::function<bool(const KeyEvent&)> fn) {
  const std::uint64_t id = next_++;
  // A player who never presses a key still starts game after game, each adding listeners: the
  // ended ones go here, not only when a key is dispatched.
  if (!inPass_) std::erase_if(entries_, [](const Entry& e) { return e.dead || !ownerAlive(e.owner); });
  (inPass_ ? added_ : entries_).push_back({id, owner.lifetime(), std::move(fn)});
  return id;
}

void KeyListeners::remove(std::uint64_t id) {
  for (auto* list : {&entries_, &added_})
    for (auto& e : *list)
      if (e.id == id) e.dead = true;
}

void KeyListeners::setModal(const Owner& owner, std::function<bool(const KeyEvent&)> fn) {
  modalOwner_ = owner.lifetime();
  modal_ = std::move(fn);
}

void KeyListeners::clearModal() {
  modalOwner_.reset();
  modal_ = nullptr;
}

bool KeyListeners::dispatch(const KeyEvent& event) {
  if (modal_ && ownerAlive(modalOwner_)) {
    // A copy: the modal listener may end itself (an alert answered by this key).
    auto modal = modal_;
    return modal(event);
  }
  modal_ = nullptr;
  inPass_ = true;
  bool handled = false;
  // Newest first: a screen's own handler is asked before the program-wide one.
  for (std::size_t i = entries_.size(); i-- > 0 && !handled;) {
    if (entries_[i].dead || !ownerAlive(entries_[i].owner)) {
      entries_[i].dead = true;
      continue;
    }
    // A left scene's listeners wait for it to be entered again.
    if (ownerPaused(entries_[i].owner)) continue;
    auto fn = entries_[i].fn;
    handled = fn(event);
  }
  inPass_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
  for (auto& e : added_)
    if (!e.dead) entries_.push_back(std::move(e));
  added_.clear();
  return handled;
}

}  // namespace engine
