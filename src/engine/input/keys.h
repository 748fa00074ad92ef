#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/lifetime.h"

namespace engine {

/// A key going down or up. name is "back" for the back key (Escape, the Android back key),
/// otherwise SDL's key name in lower case.
struct KeyEvent {
  std::string name;
  bool down;
  bool shift = false;  ///< a Shift key was held (Shift-Tab)
};

/// Key listeners, newest first; a listener returns true when it handled the key (later ones are not
/// asked). Each dies with its owner and is skipped while its owner's work is held (a left scene);
/// changes during a pass apply after it.
class KeyListeners {
 public:
  /// Adds fn for owner; returns its id.
  std::uint64_t add(const Owner& owner, std::function<bool(const KeyEvent&)> fn);
  /// Removes a listener.
  void remove(std::uint64_t id);
  /// Offers the key to the listeners; true when one handled it.
  bool dispatch(const KeyEvent& event);
  /// While owner lives, fn alone is asked about every key (a modal alert); replaces any earlier one.
  void setModal(const Owner& owner, std::function<bool(const KeyEvent&)> fn);
  /// Ends the modal listener, if any.
  void clearModal();

 private:
  struct Entry {
    std::uint64_t id;
    std::weak_ptr<Lifetime> owner;
    std::function<bool(const KeyEvent&)> fn;
    bool dead = false;
  };
  std::vector<Entry> entries_, added_;
  std::weak_ptr<Lifetime> modalOwner_;
  std::function<bool(const KeyEvent&)> modal_;
  std::uint64_t next_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
