#pragma once
// What the rate-and-share screen shows for each feedback answer and what its buttons ask of the
// platform: plain data and one function that turns a button into requests of the native layer.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class NativeUi;
}

namespace quobs {

class Handover;
struct Settings;

/// What a button of a page does.
enum class VotarAction { rate, shareTwitter, shareFacebook, mailSupport, faq };

/// A button: its label's key in section `feedback` and its action.
struct VotarButton {
  /// "btn1" ... "btn6".
  const char* key;
  /// What a release inside it asks of the platform.
  VotarAction action;
};

/// A page: four lines (keys of section `feedback`), the first one's size, and its buttons top to bottom.
struct VotarPage {
  /// "texto1" ... "texto12", top to bottom.
  std::array<const char*, 4> lines;
  /// The first line's size; the others are 13.
  double firstLineSize;
  /// Top to bottom.
  std::vector<VotarButton> buttons;
};

/// The page of a feedback answer (1 green, 2 orange, 3 red); any other value gets the red page,
/// which only offers a mail to support.
const VotarPage& votarPage(int color);

/// The picture the shares carry, under the resources.
inline constexpr const char* kFeedbackPicture = "images/menu/feedbackicon.jpg";

/// Carries out action through handover for a device of model: the rate pop-up (or, where there is
/// none, the store page in the browser), the social composer on "iP" devices or else the mail
/// composer with the picture attached, the support mail, the FAQ page; the player is told when no
/// program takes one. Every address comes from settings; the picture is looked up under resourceDir.
void runVotarAction(VotarAction action, engine::NativeUi& native, const Handover& handover, const Settings& settings,
                    std::string_view model, const std::filesystem::path& resourceDir);

}  // namespace quobs
