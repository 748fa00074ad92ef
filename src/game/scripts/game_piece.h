#pragma once
// The display of one hat piece: its layers, its animations and its timers. The board rules
// decide what happens to a piece; this draws it and plays it out.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/image_sheet.h"
#include "engine/display/sprite.h"
#include "engine/display/text.h"
#include "game/rules/piece.h"

namespace engine {
class App;
}

namespace quobs {

/// The sheets and the font every piece draws with, made once per game.
struct MrHatArt {
  /// "images/game/dotSheet.png" with its 13 named frames.
  std::shared_ptr<const engine::ImageSheet> dots;
  /// "images/game/humo.png", 5 frames of 45 by 50.
  std::shared_ptr<const engine::ImageSheet> smoke;
  /// "images/game/spriteEgg.png", 7 frames of 35 by 45.
  std::shared_ptr<const engine::ImageSheet> egg;
  /// The regular font of the language table (countdown text).
  std::string font;

  /// Builds the three sheets; font is the regular font.
  static MrHatArt make(std::string font);
};

/// One piece on screen. Its group lives in the board group; timers and tweens are owned by the
/// group, so they die with it. The board keeps it by id while the piece is on the board.
class MrHat {
 public:
  /// Hat layer rests this far above the dot's centre once settled.
  static constexpr double kHatRestY = -15;
  /// The hat layer starts this much higher and settles onto the dot after the landing.
  static constexpr double kHatSettle = 25;
  /// Fall and drop time of a piece, ms.
  static constexpr double kFallMs = 700;
  /// A mixed shuffle's slide to the new cell.
  static constexpr double kShuffleMs = 1000;

  /// Builds the piece of `piece` at (x, y) in board, in front of the others; destinationY is
  /// its resting y. It takes no touches until the board installs its handler.
  MrHat(engine::App& app, engine::Group& board, const MrHatArt& art, const Piece& piece, double x,
        double y, double destinationY);

  /// The piece's group (its position is the piece's centre).
  engine::Group& group() const { return *group_; }
  const std::shared_ptr<engine::Group>& groupPtr() const { return group_; }
  /// The rules' piece id.
  int id() const { return id_; }
  /// Whether the piece is a bomb.
  bool isBomb() const { return kind_ == HatKind::bomba; }
  /// The resting y.
  double destinationY() const { return destinationY_; }

  /// Keeps the accessibility id "piece I J KIND" current.
  void setCell(Cell cell);

  /// Falls to `destination_y` (700 ms, bounce); the hat settles 350 ms after the start and a
  /// bomb starts its countdown at once. landed runs when the fall ends.
  void startDown(std::function<void()> landed);
  /// Drops to a lower row: new resting y, 700 ms bounce fall; landed runs when it ends.
  void fallTo(double destinationY, std::function<void()> landed);
  /// Mixed: slides to (x, destinationY), its new resting place, in 1000 ms (elastic). A fall
  /// under way is replaced; a slide is no fall, so it ends with no landing check.
  void slideTo(double x, double destinationY);
  /// The hat layer drops onto the dot (25 lower, 700 ms, bounce).
  void stopHat();

  /// Highlight: a bomb's backgrounds turn red; another piece's dot turns white at half opacity
  /// while its backgrounds take its colour.
  void activeMrHat();
  /// End of highlight: the dot takes its colour again, the backgrounds turn white.
  void desactiveMrHat();
  /// Greyed (true): the dot and the hat drawn in grey scale; false shows them in colour again.
  void setGrey(bool grey);
  /// Jumps to half size and springs back in 500 ms (elastic).
  void errorToDestroy();

  /// Starts the bomb countdown: 11 ticks of 1000 ms, each calling tick. Not a bomb: nothing.
  void activeBomb(std::function<void()> tick);
  /// Shows the countdown number; in the fuse's red (kFuseRed) when darkRed.
  void showCountdown(int shown, bool darkRed);
  /// Pauses / resumes the countdown timer.
  void pauseCountdown();
  void resumeCountdown();
  /// Holds (true) or lets go on turning (false) a bomb's fuse.
  void holdFuse(bool held);

  /// The death of the piece (the board stops taking its touches): dot hidden, the hat flies off
  /// as a physics body with a force (forceX, −50) and a torque, the smoke puffs, the piece goes
  /// behind the others, fades out in 1500 ms and is deleted.
  void deadHat(int forceX, int torque);
  /// A defused bomb (the board stops taking its touches): behind the others, fuse and number
  /// hidden, timers cancelled; it shrinks away (500 ms), fades out (1500 ms) and is deleted.
  void desactiveBomb();
  /// The end of the game (the rules take no more touches): number and fuse hidden, fuse and
  /// countdown timers cancelled.
  void endGameHat();

  /// The piece turns into an egg: the egg shows at 1.5 times its size, plays and shrinks to its
  /// own size in 1000 ms (elastic); dot, dot background and hat are hidden. Its id reads
  /// "piece I J egg" while it is an egg.
  void activeEgg();
  /// The egg hides and stops; dot, dot background and hat show again.
  void desactiveEgg();
  /// The piece becomes a colour piece of kind: dot recoloured, hat rebuilt in its settled place,
  /// a pop from 1.5 times its size (1000 ms, elastic). A bomb is neither made nor unmade this way.
  void cloneMrHat(HatKind kind);

  /// Touch state, as for a press button.
  bool isFocus = false;
  bool isTouch = false;

 private:
  void tintBackgrounds(engine::Color colour);
  void buildHat();
  void stopBombTimers();
  // The hat layer's drop onto the dot.
  engine::Motion settle() const;
  std::shared_ptr<engine::Image> frame(engine::Group& parent, const std::string& name);

  engine::App& app_;
  const MrHatArt& art_;
  int id_;
  HatKind kind_;
  Cell cell_;
  double destinationY_;
  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Sprite> smoke_;
  std::shared_ptr<engine::Image> dotBg_;
  std::shared_ptr<engine::Image> dot_;
  std::shared_ptr<engine::Text> countdown_;
  std::shared_ptr<engine::Group> hat_;
  std::shared_ptr<engine::Image> hatBg_;
  std::shared_ptr<engine::Image> mecha_;
  std::shared_ptr<engine::Sprite> egg_;
  engine::TweenId fall_ = 0;
  engine::TimerId timerMecha_ = 0;
  engine::TimerId timerBomb_ = 0;
  bool darkRed_ = false;
  bool isEgg_ = false;
};

}  // namespace quobs
