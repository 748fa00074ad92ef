#pragma once
// The fixed content of the info screen's cards, the same in every language: who made the music,
// who is thanked, and who made the game.

namespace quobs::info_credits {

/// The music's author (card 2): the studio, which composed it for its own synthesizer.
inline constexpr const char* kMusicAuthor = "Quobs Studio";
/// The three lines of thanks (card 3), at sizes 17, 17 and 15.
inline constexpr const char* kThanks[3] = {"A quienes jugaron primero,", "a quienes la probaron,",
                                           "a nuestras familias"};
/// The last line of thanks (card 3).
inline constexpr const char* kThanksPets = "y a nuestros Perros y Gatos";
/// The developer's logo (card 4), drawn at 100 x 87.
inline constexpr const char* kStudioLogo = "images/menu/studio_logo.png";
/// The developer's name (card 4).
inline constexpr const char* kStudioName = "Quobs Studio";

}  // namespace quobs::info_credits
