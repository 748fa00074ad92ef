#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/app/startup_trace.h"
#include "engine/core/clock.h"
#include "engine/core/content_area.h"
#include "engine/core/random.h"
#include "engine/display/renderer.h"
#include "engine/input/keys.h"
#include "engine/scene/scene_manager.h"

namespace engine {

class Analytics;
class Assets;
class Audio;
class Automation;
class BodyLinks;
class Device;
class Files;
class HttpClient;
class NativeUi;
class PhysicsWorld;
class DisplayObject;
class FrameListeners;
class KeyboardFocus;
class Accelerometer;
class ArrowKeyTilt;
class Stage;
class TimerManager;
class TouchDispatcher;
class TweenManager;
class Backend;
class FocusNavigator;
class Group;
class WindowListeners;
enum class WindowChange;

/// The running program: owns the backend (window or headless), the game clock, the stage, the scene
/// manager, tweens, timers, input and the seeded generator. A game registers its scenes, passes a
/// start-up callback to run() and keeps its rules to itself.
class App {
 public:
  /// An app for options; nothing opens until run() or start().
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppOptions& options() const { return options_; }
  /// Content area fixed from the pixel size at start.
  ContentSize content() const { return content_; }
  /// Pixels per content unit of the display at start (chooses image variants).
  double displayScale() const { return scale_; }

  Stage& stage();
  SceneManager& scenes();
  TweenManager& tweens();
  TimerManager& timers();
  TouchDispatcher& touches();
  FrameListeners& frames();
  KeyListeners& keys();
  /// The device's tilt, delivered to its listeners once per frame (`tilt X Y` headless).
  Accelerometer& accelerometer();
  /// The desktop's arrow keys as tilt; a screen that wants the arrows for itself may switch it off.
  ArrowKeyTilt& arrowKeyTilt();
  KeyboardFocus& keyboard();
  /// A key from the window or the automation, by its own lower-case name ("escape", "backspace",
  /// "return", "tab", "a", ...): a field being edited takes its editing keys, then Escape,
  /// Backspace and the Android back key go to the listeners as the back key ("back"), every other
  /// key by its name.
  void keyInput(KeyEvent event);
  /// The focus ring the keyboard moves over press buttons (Tab, Shift-Tab, arrows, Enter, Space).
  FocusNavigator& focus();
  /// A layer above every scene for what the game draws over them (its alerts); pinned in front.
  Group& overlay();
  /// The window's focus and minimise changes (`window EVENT` headless).
  WindowListeners& window();
  /// Tells the window's listeners of change; sounds are paused while minimised and go on after.
  void windowChanged(WindowChange change);
  Assets& assets();
  Random& random() { return random_; }
  /// The seeds of the games' boards, starting with the run's seed (options().seed).
  SeedSequence& playSeeds() { return playSeeds_; }
  const GameClock& clock() const { return clock_; }
  /// Start-up milestones (QUOBS_TRACE_STARTUP=1); the game may mark its own.
  StartupTrace& trace() { return trace_; }
  /// The automation command set (headless stdin protocol); the game may add commands and the `set` hook.
  Automation& automation();

  /// Resource and documents directories.
  Files& files();
  /// Model, identifier, locale and language of the device.
  Device& device();
  /// Numbered sound channels (silent headless); updated every frame. Like native(), the object is
  /// final from start() on: the window opens its sound device and desktop hooks there.
  Audio& audio();
  /// The physics world (gravity 9.8 down), stepped every frame unless paused.
  PhysicsWorld& physics();
  /// Bodies that move display objects, updated after each physics step.
  BodyLinks& bodies();
  /// Alerts, web addresses, composers, exit; pumped every frame.
  NativeUi& native();
  /// HTTP client; pumped every frame so completions run on the game's thread.
  HttpClient& http();
  /// Named analytics events, appended to the documents directory.
  Analytics& analytics();

  /// Registers a scene factory under name.
  void registerScene(const std::string& name, SceneFactory factory);
  /// Adds a handler of the program-exit event (window close, SIGTERM, `quit`); all run once, in order.
  void addExitListener(std::function<void()> fn);
  /// Something to run once per logical frame before timers, e.g. a service's update(nowMs).
  void addService(std::function<void(double nowMs)> update);
  /// Runs fn once the frame being made has been shown: work that must not hold a frame's pixels
  /// back, such as a disk sync. The window's and the page's loops run it right after the present,
  /// step() after each frame, the automation after each command; whatever is still waiting runs
  /// before the next frame starts and before the exit listeners, so it is never lost or reordered.
  void afterPresent(std::function<void()> fn);
  /// Runs the work afterPresent queued, oldest first (also what that work queues meanwhile).
  void runAfterPresent();
  /// Renders object, all of it, into a JPEG file at the display scale (share images). False and a
  /// log line on failure.
  bool saveJpeg(const DisplayObject& object, const std::string& path);
  /// Sends the program-exit event and ends the main loop after the current frame.
  void requestQuit();
  bool quitting() const { return quitting_; }

  /// Opens the backend, runs startup, then loops until quit: the window's loop, or with headless or
  /// automation the command loop (standard input, or the page's calls in a browser). Returns the
  /// process exit code.
  int run(std::function<void(App&)> startup);

  /// Opens the backend and runs startup without looping (tests and benchmarks drive it by hand).
  void start(std::function<void(App&)> startup);
  /// Advances the virtual clock by ms, running every whole frame that falls due.
  void step(double ms);
  /// Runs one logical frame: services, timers, tweens, frame listeners, the scene transition, then
  /// pending scene changes.
  void frame();
  /// Draws the current frame into the backend's target: by default only where it changed since
  /// the last draw. True when anything was drawn.
  bool draw(Redraw redraw = Redraw::Changed);
  /// Reads the current frame's pixels (ARGB, rows top down); false and a log line before start.
  bool readFrame(std::vector<std::uint32_t>& argb, int& width, int& height);
  /// The renderer frames are drawn with; null before start().
  Renderer* renderer();
  /// Forgets what the window shows, so the next draw paints and presents all of it (its pixels
  /// were lost or uncovered).
  void invalidateFrame();
  /// Draws and writes the frame as a PNG; false and a log line on failure.
  bool shot(const std::string& path);
  /// Delivers pending window input (the mouse as touch 0, keys, typed text); false once the window
  /// was asked to close. Headless there is none.
  bool pollInput();
  /// Content point of a window pixel, through the letterbox.
  double toContentX(double px) const;
  double toContentY(double py) const;
  /// Window pixel of a content point, through the letterbox.
  double toPixelX(double x) const;
  double toPixelY(double y) const;

 private:
  friend class Backend;
  void fireExit();
  // Draws and presents a frame, marking the first one of each scene for the start-up trace.
  void drawAndPresent();
  // The game time before which no frame can change what shows: the current time while anything
  // moves frame by frame, else the next timer or sound end (infinity when nothing is scheduled).
  double quietUntilMs() const;
  // Wall ms the window's loop may wait for input before the next frame that has work.
  double waitMs() const;
  StartupTrace trace_ = StartupTrace::fromEnvironment();
  AppOptions options_;
  ContentSize content_;
  double scale_ = 1;
  GameClock clock_;
  Random random_;
  SeedSequence playSeeds_;
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::vector<std::function<void()>> exitListeners_;
  std::vector<std::function<void(double)>> services_;
  std::vector<std::function<void()>> afterPresent_;
  bool quitting_ = false;
  bool exitFired_ = false;
  // When the window's loop last took the time. A member, not a local of run(): in a browser run()
  // leaves its frame to the page's animation frames, which go on calling the loop's pass.
  std::uint64_t loopTicks_ = 0;
  // How long the loop's last pass asked to wait: a wait of its own is caught up after it.
  double waitedMs_ = 0;
};

}  // namespace engine
