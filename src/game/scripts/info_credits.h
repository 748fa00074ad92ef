#pragma once
// The fixed content of the info screen's cards, the same in every language: who made the music,
// the thanks' last line, and who made the game. The other lines of thanks are the language's.

namespace quobs::info_credits {

/// The music's author (card 2): the studio, which composed it for its own synthesizer.
inline constexpr const char* kMusicAuthor = "Quobs Studio";
/// The last line of thanks (card 3).
inline constexpr const char* kThanksPets = "y a nuestros Perros y Gatos";
/// The developer's logo (card 4), drawn at 100 x 87.
inline constexpr const char* kStudioLogo = "images/menu/studio_logo.png";
/// The developer's name (card 4).
inline constexpr const char* kStudioName = "Quobs Studio";

}  // namespace quobs::info_credits
