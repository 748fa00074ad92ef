#pragma once
// Every colour the screens draw with, named by its role, so that a pill or a panel looks the same
// wherever it is and a colour is changed in one place. Tables keyed by what they colour (the hats'
// kinds, the power-ups' looks, the catalogue's tints) keep their colours beside their other data.

#include "engine/display/color.h"

namespace quobs {

// Surfaces.
/// The white of pills, panels, bars, veils and curtains on the screens.
inline constexpr engine::Color kPaper{1, 1, 1, 1};
/// The pale panels and pills: light blue, so that they stand out from the white background.
inline constexpr engine::Color kPanelBlue{0.85f, 0.91f, 0.97f, 1};
/// The ranking's list panels and the bar of the player's own place.
inline constexpr engine::Color kListPanel{0.95f, 0.95f, 0.95f, 1};
/// The share pop-up's panel.
inline constexpr engine::Color kSharePanel{0.906f, 0.953f, 0.992f, 1};
/// A row of the share pop-up's list.
inline constexpr engine::Color kShareRow{0.9f, 0.9f, 0.9f, 1};
/// The shade an alert lays over every scene.
inline constexpr engine::Color kAlertShade{0, 0, 0, 0.55f};
/// Nothing: a shape drawn by its outline alone.
inline constexpr engine::Color kClear{0, 0, 0, 0};

// Pills and accents.
/// The settings' info tab.
inline constexpr engine::Color kTeal{0.16f, 0.66f, 0.66f, 1};
/// The settings' feedback tab.
inline constexpr engine::Color kFeedbackTab{0.58f, 0.36f, 0.78f, 1};
/// The pill of the settings' nickname row.
inline constexpr engine::Color kNickPill{0.75f, 0.75f, 0.75f, 1};
/// The yellow pills of the menu screens and the share screen.
inline constexpr engine::Color kMenuPill{1.0f, 0.84f, 0.25f, 1};
/// The hub's exit and play pills (drawn at half alpha) and the game's resume pill: a deeper yellow.
inline constexpr engine::Color kHubPill{1.0f, 0.847f, 0, 1};
/// The share button of the achievement and record screens.
inline constexpr engine::Color kSharePill{1.0f, 0.58f, 0.16f, 1};
/// An achievement card that counts something over time, and the last page's dot of the list.
inline constexpr engine::Color kCountingCard{1.0f, 0.6f, 0.2f, 1};
/// The feedback answers, top to bottom: content, so-so, unhappy.
inline constexpr engine::Color kAnswerGreen{0.286f, 0.863f, 0.329f, 1};
inline constexpr engine::Color kAnswerOrange{0.863f, 0.6f, 0.286f, 1};
inline constexpr engine::Color kAnswerRed{0.863f, 0.286f, 0.267f, 1};
/// An alert's buttons, and its panel's edge.
inline constexpr engine::Color kAlertButton{0.98f, 0.78f, 0.12f, 1};
inline constexpr engine::Color kAlertEdge{0.95f, 0.72f, 0.1f, 1};
/// The keyboard's cursor on a board.
inline constexpr engine::Color kBoardCursor{1.0f, 0.55f, 0.0f, 1.0f};
/// A page dot of the ranking and of the achievement list.
inline constexpr engine::Color kPageDot{0.3f, 0.3f, 0.3f, 1};
/// A page dot of the info screen's cards.
inline constexpr engine::Color kCardDot{0.5f, 0.5f, 0.5f, 1};
/// The line under the settings' switches.
inline constexpr engine::Color kRule{0.6f, 0.6f, 0.6f, 1};
/// The red of the bomb and error flashes and of a touched bomb's background.
inline constexpr engine::Color kAlarmRed{1, 0, 0, 1};
/// A bomb in its last seconds: its countdown and its backgrounds.
inline constexpr engine::Color kFuseRed{0.8f, 0, 0, 1};

// Inks.
/// Every text on the light screens, and the labels of their pills.
inline constexpr engine::Color kInk{0, 0, 0, 1};
/// Texts on coloured pills and dark badges, and a bomb's countdown.
inline constexpr engine::Color kInkOnColour{1, 1, 1, 1};
/// The gift-box bonus beside a game's budget.
inline constexpr engine::Color kBonusInk{0.4f, 0.4f, 0.4f, 1};
/// The quob counter's total while it refuses a purchase.
inline constexpr engine::Color kRefusedInk{0.86f, 0.1f, 0.1f, 1};
/// How far the player has come toward a locked achievement.
inline constexpr engine::Color kProgressInk{0.85f, 0.1f, 0.1f, 1};
/// The player's own line in a ranking list.
inline constexpr engine::Color kOwnEntryInk{1, 0, 0, 1};
/// A switch of the settings that is on, and one that is off (also the current language's name).
inline constexpr engine::Color kSwitchOn{0.2f, 0.7f, 0.25f, 1};
inline constexpr engine::Color kSwitchOff{0.86f, 0.2f, 0.2f, 1};
/// An alert's title and button labels, and its message.
inline constexpr engine::Color kAlertInk{0.1f, 0.1f, 0.1f, 1};
inline constexpr engine::Color kAlertMessageInk{0.3f, 0.3f, 0.3f, 1};
/// The share pop-up's header line, and its services' names.
inline constexpr engine::Color kShareHeaderInk{0.5f, 0.5f, 0.5f, 1};
inline constexpr engine::Color kShareLinkInk{0.2f, 0.55f, 0.95f, 1};

}  // namespace quobs
