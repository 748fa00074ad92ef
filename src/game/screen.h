#pragma once
// The base of every screen: a scene that is handed the run-wide modules at construction, so a
// screen file holds only what is its own. See src/game/README.md for how to write one.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/tween.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "game/gws.h"
#include "game/press_button.h"

namespace engine {
class App;
class DisplayObject;
}  // namespace engine

namespace quobs {

class Database;
class FxSounds;
class Lenguage;
class RankingClient;
struct SceneContext;
struct Settings;

/// The run-wide modules a screen may use. Every one outlives every scene; tests pass their own.
struct ScreenServices {
  engine::App& app;
  SceneContext& context;
  Lenguage& lenguage;
  FxSounds& sounds;
  const Catalogue& catalogue;
  Database& database;
  RankingClient& ranking;
  const Settings& settings;
};

/// The font every text falls back to when the language table names none.
inline constexpr const char* kFallbackFont = "DejaVu Sans";

/// A screen: a scene with its services at hand. Subclasses override the scene handlers.
class Screen : public engine::Scene {
 public:
  /// A screen over services, which must outlive it.
  explicit Screen(const ScreenServices& services) : services_(services) {}

 protected:
  engine::App& app() const { return services_.app; }
  /// The scene context: the data scenes hand to one another.
  SceneContext& context() const { return services_.context; }
  FxSounds& sounds() const { return services_.sounds; }
  Lenguage& lenguage() const { return services_.lenguage; }
  Database& database() const { return services_.database; }
  RankingClient& ranking() const { return services_.ranking; }
  const Settings& settings() const { return services_.settings; }
  const ScreenServices& services() const { return services_; }

  /// Content width and height.
  double width() const;
  double height() const;

  /// Text of section/key in the current language; "" when the table has none.
  std::string text(std::string_view section, std::string_view key) const;
  /// The current language's regular / bold font, or kFallbackFont when the table names none.
  std::string font() const;
  std::string fontBold() const;

  /// A black text s in parent, centred on (x, y), in font at size: how a screen writes its texts.
  std::shared_ptr<engine::Text> label(engine::Group& parent, const std::string& s, double x, double y,
                                      const std::string& font, double size) const;

  /// The record of a catalogue row.
  const ImageRecord& gws(GwsRow row) const { return services_.catalogue.row(row); }
  /// A catalogue image in parent at the row's own size, centred on (x, y).
  std::shared_ptr<engine::Image> image(engine::Group& parent, GwsRow row, double x = 0, double y = 0) const;
  /// The same at another size.
  std::shared_ptr<engine::Image> image(engine::Group& parent, GwsRow row, double x, double y, double w,
                                       double h) const;

  /// Runs motion for this screen: it waits while the screen is left and dies with it. By default
  /// whatever already moves a property it moves gives way (its onCancel runs).
  engine::TweenId animate(const engine::Motion& motion, engine::RunParams params = {.replace = true}) const;

  /// Leaves for scene: from now on nothing of this screen takes a touch or a key (a touch it holds
  /// is cancelled), motion runs, and the scene changes (with effect) when the motion ends or is cut
  /// short; without a motion at once. False, and nothing changes, while the screen is already
  /// leaving or when no scene is registered under that name.
  bool leaveTo(const std::string& scene, std::optional<engine::Motion> motion = std::nullopt,
               engine::SceneEffect effect = engine::SceneEffect::None);
  /// True from leaveTo until the screen is entered again.
  bool leaving() const;

  /// Makes object a press button that plays the button sound and then runs action.
  std::shared_ptr<PressButton> pressButton(engine::DisplayObject& object, std::function<void()> action) const;
  /// The same with other options; an empty options.sound becomes the button sound.
  std::shared_ptr<PressButton> pressButton(engine::DisplayObject& object, std::function<void()> action,
                                           PressButton::Options options) const;

 private:
  ScreenServices services_;
};

}  // namespace quobs
