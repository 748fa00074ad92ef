#pragma once
// The nickname's text field as the nickname screen and the settings both show it.

#include <string>

#include "engine/display/text_field.h"

namespace engine {
class KeyboardFocus;
}

namespace quobs {

/// Gives field the nickname's look and limit: no box, centred, black, kNickMaxBytes, showing nick.
void styleNickField(engine::TextField& field, const std::string& nick);

/// Applies the nickname's rules to one edit of field: a begun edit clears it, typed text is cut to
/// kNickMaxBytes, a submit hides the keyboard (which ends the edit). True for the end of an edit,
/// which the caller settles and stores.
bool nickEditEnded(engine::TextField& field, const engine::EditEvent& event, engine::KeyboardFocus& keyboard);

}  // namespace quobs
