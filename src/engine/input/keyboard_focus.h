#pragma once

#include <memory>
#include <string>

namespace engine {

class TextField;

/// Which text field receives typed text. Giving the focus sends Began to the new field and Ended to
/// the old one.
class KeyboardFocus {
 public:
  /// Focuses field (null: none).
  void set(const std::shared_ptr<TextField>& field);
  void clear();
  /// The focused field, null when none or removed.
  TextField* focused() const;
  /// Appends UTF-8 text to the focused field (Edited); false when no field is focused.
  bool type(const std::string& utf8);
  /// Removes the last UTF-8 character (Edited); false when no field is focused.
  bool backspace();
  /// Submits the focused field (Submitted); false when no field is focused.
  bool submit();
  /// Called by the window when it starts or stops text input.
  bool wantsTextInput() const { return focused() != nullptr; }

 private:
  std::weak_ptr<TextField> field_;
};

}  // namespace engine
