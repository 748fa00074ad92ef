#include "engine/input/keyboard_focus.h"

#include "engine/display/text_field.h"
#include "engine/core/utf8.h"
#include "engine/input/keys.h"

namespace engine {

// The lock ends on return, so the pointer is good only while someone else owns the field.
TextField* KeyboardFocus::focused() const {
  auto f = field_.lock();
  return f && !f->isRemoved() ? f.get() : nullptr;
}

void KeyboardFocus::set(const std::shared_ptr<TextField>& field) {
  TextField* old = focused();
  if (old == field.get()) return;
  field_.reset();
  if (old) {
    old->focused_ = false;
    old->composition_.clear();
    old->keyContent();
    old->notify(EditPhase::Ended);
  }
  if (field && !field->isRemoved()) {
    field_ = field;
    field->focused_ = true;
    field->notify(EditPhase::Began);
  }
}

void KeyboardFocus::clear() { set(nullptr); }

bool KeyboardFocus::type(const std::string& utf8) {
  TextField* f = focused();
  if (!f || !validUtf8(utf8)) return false;
  f->composition_.clear();
  std::string& t = f->text_;
  const std::size_t before = t.size();
  t += utf8;
  if (f->maxBytes_ > 0) t.resize(utf8Prefix(t, f->maxBytes_));
  f->keyContent();
  // A field already full takes nothing: no event for an unchanged text.
  if (t.size() != before) f->notify(EditPhase::Edited);
  return true;
}

bool KeyboardFocus::compose(const std::string& utf8) {
  TextField* f = focused();
  if (!f || !validUtf8(utf8)) return false;
  f->composition_ = utf8;
  f->keyContent();
  return true;
}

bool KeyboardFocus::composing() const {
  const TextField* f = focused();
  return f && !f->composition().empty();
}

bool KeyboardFocus::backspace() {
  TextField* f = focused();
  if (!f) return false;
  std::string& t = f->text_;
  if (t.empty()) return true;
  // Step back over continuation bytes to the start of the last character.
  std::size_t i = t.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
  t.erase(i);
  f->keyContent();
  f->notify(EditPhase::Edited);
  return true;
}

bool KeyboardFocus::submit() {
  TextField* f = focused();
  if (!f) return false;
  // Submitting changes neither the text nor the focus; that is left to the listener.
  f->notify(EditPhase::Submitted);
  return true;
}

bool KeyboardFocus::onKey(const KeyEvent& e) {
  const std::string& k = e.name;
  // The release of the Escape that ended the editing is not the back key a moment later.
  if (!e.down) return taken_.erase(k) > 0 || (focused() && k != "tab");
  if (!focused()) return false;
  if (k == "tab") {
    clear();
    return false;
  }
  if (k == "backspace") backspace();
  else if (k == "return" || k == "keypad enter") submit();
  else if (k == "escape" || k == "ac back") clear();
  taken_.insert(k);
  return true;
}

}  // namespace engine
