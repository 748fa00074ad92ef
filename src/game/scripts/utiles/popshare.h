#pragma once
// The share pop-up and the share action: a panel that slides in from an edge (`newPanel`), the
// pop-up of share services built on it (`newSharingPanel`), the two share images drawn off screen
// into the documents directory, and the action that hands an image and a text to the device's
// share services (the pop-up on "iP" devices, the mail composer elsewhere).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/easing.h"
#include "engine/display/group.h"

namespace engine {
class App;
}

namespace quobs {

struct Archivement;
class Handover;

/// Options of `newPanel`; every one may be left as it is.
struct PanelOptions {
  /// "top", "bottom", "left" or "right"; anything else reads as "top".
  std::string location = "top";
  /// Full content width (top, bottom) or a third of it (left, right) when unset.
  std::optional<double> width;
  /// A third of the content height (top, bottom) or all of it (left, right) when unset.
  std::optional<double> height;
  /// Duration of one slide in ms.
  double speed = 500;
  /// Easings of the slide in and the slide out.
  engine::Easing inEasing = engine::easing::linear;
  engine::Easing outEasing = engine::easing::linear;
  /// Called when a slide ends, after `completeState` was set.
  std::function<void()> onComplete;
};

/// A panel lying just outside one edge of the screen until shown. Removing it (or destroying
/// this object) ends its slides.
class SlidePanel {
 public:
  /// A panel in parent, laid out by options for a screen of width by height content units.
  SlidePanel(engine::App& app, engine::Group& parent, PanelOptions options);
  /// Removes the panel with its content.
  ~SlidePanel();
  SlidePanel(const SlidePanel&) = delete;
  SlidePanel& operator=(const SlidePanel&) = delete;

  /// Slides in until the whole panel lies inside the screen along its edge; shown stays shown.
  void show();
  /// Slides back out of the screen.
  void hide();
  /// "shown" or "hidden" once a slide with an `onComplete` ended; "" before.
  const std::string& completeState() const { return completeState_; }
  /// The panel's group: content goes in it, centred on (0, 0).
  engine::Group& group() const { return *group_; }
  /// The panel's size in content units.
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  void slide(bool in);

  engine::App& app_;
  PanelOptions options_;
  std::shared_ptr<engine::Group> group_;
  double width_ = 0, height_ = 0;
  double outX_ = 0, outY_ = 0, inX_ = 0, inY_ = 0;
  bool shown_ = false;
  std::string completeState_;
};

/// Builds a panel by options in parent.
std::unique_ptr<SlidePanel> newPanel(engine::App& app, engine::Group& parent, PanelOptions options);

/// What the share pop-up shares.
struct SharingOptions {
  /// The message; each row sends it followed by " - " and webUrl.
  std::string mensajeShare;
  /// The share image's file name in the documents directory ("logro.jpg" or "record.jpg").
  std::string imagenShare;
  /// The game's web address.
  std::string webUrl;
  /// Runs when a program took a share from a row (the share's reward).
  std::function<void()> onShared;
};

/// The share pop-up: a "bottom" panel of the content width and 285 high (500 ms, cubic ease-out
/// both ways) listing "Share", "Facebook", "Twitter", "SinaWeibo", "Email", "Message", "Cancel".
/// A row acts once per touch, when the finger is lifted on it, through handover (which alerts
/// when no program takes it); only "Cancel" hides the panel.
std::unique_ptr<SlidePanel> newSharingPanel(engine::App& app, engine::Group& parent, const SharingOptions& options,
                                            const Handover& handover);

/// Fonts and texts a share image is drawn with.
struct ShareImageTexts {
  std::string fontReg;
  std::string fontBold;
  /// The top band's title: the achievement's name, or `record` of section `store`.
  std::string title;
  /// The language's quotation marks around the achievement's phrase (`cita_abre`, `cita_cierra`
  /// of section `share`).
  std::string quoteOpen, quoteClose;
  /// The words on the store badge (`descarga` of section `share`).
  std::string download;
};

/// Side of both share images, in content units.
inline constexpr double kShareImageSize = 330;

/// The achievement share image, 330 by 330 content units (nothing drawn outside), built into parent
/// around (0, 0).
std::shared_ptr<engine::Group> composeLogroImage(engine::Group& parent, const Archivement& logro,
                                                 const ShareImageTexts& texts);
/// The record share image, built the same way.
std::shared_ptr<engine::Group> composeRecordImage(engine::Group& parent, std::int64_t record,
                                                  const ShareImageTexts& texts);

/// One share: an image to compose and the text that goes with it.
struct ShareAction {
  /// Builds the image into the group it is given.
  std::function<std::shared_ptr<engine::Group>(engine::Group&)> compose;
  /// "logro.jpg" or "record.jpg".
  std::string fileName;
  /// The mail body before " - " and the web address.
  std::string body;
  std::string webUrl;
  /// Runs when a mail program took the share (the share's reward); the pop-up's rows have their own.
  std::function<void()> onShared;
};

/// Runs a share from a screen whose view is `view`: composes the image off screen, saves it as a
/// JPEG of its 330 by 330 content units into the documents directory (overwriting the last one)
/// and discards the composition; then shows `popup` when the device model begins with "iP", and
/// otherwise opens the mail composer with the image attached, through handover: the player is told
/// when no mail program takes it, and only one that does runs `onShared`. An image that cannot be
/// written gets a log line, and the composer opens without it.
void runShare(engine::App& app, engine::Group& view, SlidePanel* popup, const ShareAction& action,
              const Handover& handover);

}  // namespace quobs
