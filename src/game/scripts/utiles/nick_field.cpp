#include "game/scripts/utiles/nick_field.h"

#include "engine/input/keyboard_focus.h"
#include "game/palette.h"
#include "game/rules/nickname.h"

namespace quobs {

void styleNickField(engine::TextField& field, const std::string& nick) {
  field.setHasBackground(false);
  field.setCentred(true);
  field.setFillColor(kInk);
  field.setMaxBytes(kNickMaxBytes);
  field.setText(nick);
}

bool nickEditEnded(engine::TextField& field, const engine::EditEvent& event, engine::KeyboardFocus& keyboard) {
  switch (event.phase) {
    case engine::EditPhase::Began:
      field.setText("");
      return false;
    case engine::EditPhase::Edited:
    {
      // What the ranking service would refuse never shows, so the field holds what it will take.
      std::string kept = keptNick(field.text());
      if (kept != field.text()) field.setText(kept);
    }
      return false;
    case engine::EditPhase::Submitted:
      keyboard.clear();
      return false;
    case engine::EditPhase::Ended:
      return true;
  }
  return false;
}

}  // namespace quobs
