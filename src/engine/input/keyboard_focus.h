#pragma once

#include <memory>
#include <set>
#include <string>

namespace engine {

class TextField;
struct KeyEvent;

/// Which text field receives typed text, and so whether the keyboard shows. Giving the focus sends
/// Began to the new field and Ended to the old one (whose composition is dropped).
class KeyboardFocus {
 public:
  /// Focuses field (null: none).
  void set(const std::shared_ptr<TextField>& field);
  void clear();
  /// The focused field, null when none or removed.
  TextField* focused() const;
  /// Appends committed UTF-8 text to the focused field (Edited), ending any composition and cut to
  /// the field's maxBytes; false when no field is focused or utf8 is not well-formed UTF-8.
  bool type(const std::string& utf8);
  /// Shows an input method's text being composed in the focused field ("" ends it); no event, as
  /// nothing is typed yet. False when no field is focused or utf8 is not well-formed UTF-8.
  bool compose(const std::string& utf8);
  /// True while the focused field shows a composition: the input method owns Backspace and Enter.
  bool composing() const;
  /// Removes the last UTF-8 character (Edited); false when no field is focused.
  bool backspace();
  /// Submits the focused field (Submitted); false when no field is focused.
  bool submit();
  /// Called by the window when it starts or stops text input.
  bool wantsTextInput() const { return focused() != nullptr; }
  /// A key by its own name while a field is edited, as a phone's keyboard takes it: Backspace
  /// deletes, Enter submits, Escape (the back key) ends the editing, Tab ends it and goes on to
  /// move the focus ring (false), every other key is the field's (its text arrives typed). The
  /// release of a key taken here is taken too. False when it is not the field's.
  bool onKey(const KeyEvent& event);

 private:
  std::weak_ptr<TextField> field_;
  std::set<std::string> taken_;
};

}  // namespace engine
