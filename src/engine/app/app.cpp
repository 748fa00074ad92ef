#include "engine/app/app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <string>

#include "engine/analytics/analytics.h"
#include "engine/anim/timer.h"
#include "engine/app/app_input.h"
#include "engine/app/body_links.h"
#include "engine/app/terminate_signal.h"
#include "engine/audio/audio.h"
#include "engine/device/device.h"
#include "engine/files/paths.h"
#include "engine/native/native_ui.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics_world.h"
#include "engine/anim/tween.h"
#include "engine/automation/automation.h"
#include "engine/automation/command_channel.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/display/assets.h"
#include "engine/display/renderer.h"
#include "engine/display/stage.h"
#include "engine/input/accelerometer.h"
#include "engine/input/arrow_key_tilt.h"
#include "engine/input/frame_listeners.h"
#include "engine/input/keyboard_focus.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/input/window_events.h"
#include "engine/ui/focus_navigator.h"

namespace engine {

namespace {

void logService(std::string_view line) { logLine(line); }

// The earliest game time at which something shown starts to look different by itself (a playing
// sprite's next frame).
double nextChangeUnder(const DisplayObject& o) {
  if (!o.isVisible) return std::numeric_limits<double>::infinity();
  double next = o.nextChangeMs();
  for (const auto& child : o.children()) next = std::min(next, nextChangeUnder(*child));
  return next;
}

// The longest the window's loop waits with nothing scheduled: a bound on what no schedule shows
// (a helper program the desktop runs, a service of the game's own).
constexpr double kMaxWaitMs = 500;

}  // namespace

// Services first: scenes and their handlers, destroyed before them, may still call them.
struct App::Parts {
  std::unique_ptr<Files> files;
  std::unique_ptr<Device> device;
  std::unique_ptr<Audio> audio;
  std::unique_ptr<PhysicsWorld> physics;
  BodyLinks bodies;
  std::unique_ptr<NativeUi> native;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Assets> assets;
  TweenManager tweens;
  TimerManager timers;
  FrameListeners frames;
  KeyListeners keys;
  Accelerometer accelerometer;
  ArrowKeyTilt arrowKeyTilt{accelerometer};
  KeyboardFocus keyboard;
  std::unique_ptr<TouchDispatcher> touches;
  std::unique_ptr<SceneManager> scenes;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Automation> automation;
  std::shared_ptr<Layer> overlay;
  std::shared_ptr<Layer> ringLayer;
  std::unique_ptr<FocusNavigator> focus;
  WindowListeners window;
  // Channels this app paused when the window was minimised, to go on when it is restored.
  std::vector<int> minimisedChannels;
  Letterbox letterbox;
  // The stage as a shared object: handles to it work like handles to any group.
  std::shared_ptr<Stage> stageShared;
};

App::App(AppOptions options) : options_(std::move(options)), random_(options_.seed), playSeeds_(options_.seed), parts_(std::make_unique<Parts>()) {
  trace_.mark("app");
  content_ = contentAreaFor(options_.pixelWidth, options_.pixelHeight);
  scale_ = static_cast<double>(options_.pixelWidth) / content_.width;
  auto& p = *parts_;
  p.files = std::make_unique<Files>(
      findResourceDir(executablePath(), options_.resourceDir.empty()
                                            ? std::nullopt
                                            : std::optional<std::filesystem::path>(options_.resourceDir)),
      findDocumentsDir(options_.documentsDir.empty() ? std::nullopt
                                                     : std::optional<std::filesystem::path>(options_.documentsDir)));
  options_.resourceDir = p.files->resourceDir().string();
  options_.documentsDir = p.files->documentsDir().string();
  std::string why;
  if (!p.files->ensureDocumentsDir(&why)) logLine("documents directory: " + why);
  DeviceConfig dc;
  if (!options_.model.empty()) dc.model = options_.model;
  if (!options_.deviceLanguage.empty()) dc.language = options_.deviceLanguage;
  dc.pixelSize = {options_.pixelWidth, options_.pixelHeight};
  dc.documentsDir = p.files->documentsDir();
  p.device = std::make_unique<Device>(dc, logService);
  logLine("device: model \"" + p.device->model() + "\", language " + p.device->language() + ", country " +
          p.device->localeCountry());
  // Silent until start(): the window opens its sound device only after the first frame shows.
  p.audio = std::make_unique<Audio>(makeSilentAudioBackend(), logService);
  p.physics = std::make_unique<PhysicsWorld>();
  p.native = std::make_unique<NativeUi>(NativeHooks{}, logService);
  p.http = std::make_unique<HttpClient>([this] { return clock_.nowMs(); }, logService);
  p.analytics = std::make_unique<Analytics>(p.files->documentsDir(), logService);
  p.assets = std::make_unique<Assets>(options_.resourceDir, scale_);
  p.stageShared = std::make_shared<Stage>(content_, p.assets.get());
  p.touches = std::make_unique<TouchDispatcher>(*p.stageShared, &p.keyboard);
  p.scenes = std::make_unique<SceneManager>(*p.stageShared, p.touches.get(), content_.width);
  p.automation = std::make_unique<Automation>(*this);
  p.letterbox = letterboxFor(content_, options_.pixelWidth, options_.pixelHeight);
  // The game's overlays, then the focus ring over everything.
  p.overlay = std::make_shared<Layer>();
  p.stageShared->insertPinned(p.overlay);
  p.ringLayer = std::make_shared<Layer>();
  p.stageShared->insertPinned(p.ringLayer);
  p.focus = std::make_unique<FocusNavigator>(*p.stageShared, *p.ringLayer, *p.touches, p.accelerometer);
  // Added first, so asked last: any screen's own use of the arrow keys comes before the tilt, and
  // the focus ring's before the tilt but after every screen's.
  p.keys.add(*p.stageShared, [&tilt = p.arrowKeyTilt](const KeyEvent& e) { return tilt.onKey(e); });
  p.keys.add(*p.stageShared, [&focus = *p.focus](const KeyEvent& e) { return focus.onKey(e); });
}

App::~App() {
  auto& p = *parts_;
  // Scenes go first (their handlers may still use tweens and timers), the renderer before its backend.
  p.automation.reset();
  p.scenes.reset();
  p.focus.reset();
  p.stageShared->removeAll();
  p.renderer.reset();
  p.touches.reset();
  p.stageShared.reset();
  p.assets.reset();
  p.native.reset();
  p.backend.reset();
}

Stage& App::stage() { return *parts_->stageShared; }
SceneManager& App::scenes() { return *parts_->scenes; }
TweenManager& App::tweens() { return parts_->tweens; }
TimerManager& App::timers() { return parts_->timers; }
TouchDispatcher& App::touches() { return *parts_->touches; }
FrameListeners& App::frames() { return parts_->frames; }
KeyListeners& App::keys() { return parts_->keys; }
Accelerometer& App::accelerometer() { return parts_->accelerometer; }
ArrowKeyTilt& App::arrowKeyTilt() { return parts_->arrowKeyTilt; }
KeyboardFocus& App::keyboard() { return parts_->keyboard; }

void App::keyInput(KeyEvent event) {
  if (parts_->keyboard.onKey(event)) return;
  if (event.name == "escape" || event.name == "backspace" || event.name == "ac back") event.name = "back";
  parts_->keys.dispatch(event);
}
FocusNavigator& App::focus() { return *parts_->focus; }
Group& App::overlay() { return *parts_->overlay; }
WindowListeners& App::window() { return parts_->window; }

void App::windowChanged(WindowChange change) {
  auto& p = *parts_;
  if (change == WindowChange::minimised) {
    for (int ch = 1; ch <= Audio::kChannels; ++ch) {
      if (p.audio->isActive(ch) && !p.audio->isPaused(ch)) {
        p.audio->pause(ch);
        p.minimisedChannels.push_back(ch);
      }
    }
  }
  p.window.run(change);
  if (change == WindowChange::restored) {
    // Only what the minimise paused, and only if nothing stopped or resumed it meanwhile.
    for (int ch : p.minimisedChannels)
      if (p.audio->isPaused(ch)) p.audio->resume(ch);
    p.minimisedChannels.clear();
  }
}
Assets& App::assets() { return *parts_->assets; }
Automation& App::automation() { return *parts_->automation; }
Files& App::files() { return *parts_->files; }
Device& App::device() { return *parts_->device; }
Audio& App::audio() { return *parts_->audio; }
PhysicsWorld& App::physics() { return *parts_->physics; }
BodyLinks& App::bodies() { return parts_->bodies; }
NativeUi& App::native() { return *parts_->native; }
HttpClient& App::http() { return *parts_->http; }
Analytics& App::analytics() { return *parts_->analytics; }

void App::registerScene(const std::string& name, SceneFactory factory) {
  parts_->scenes->registerScene(name, std::move(factory));
}

void App::addExitListener(std::function<void()> fn) { exitListeners_.push_back(std::move(fn)); }

void App::addService(std::function<void(double)> update) { services_.push_back(std::move(update)); }

void App::afterPresent(std::function<void()> fn) { afterPresent_.push_back(std::move(fn)); }

void App::runAfterPresent() {
  while (!afterPresent_.empty()) {
    std::vector<std::function<void()>> due;
    due.swap(afterPresent_);
    for (auto& fn : due) fn();
  }
}

void App::fireExit() {
  if (exitFired_) return;
  exitFired_ = true;
  runAfterPresent();
  for (auto& fn : exitListeners_) fn();
}

void App::requestQuit() {
  fireExit();
  quitting_ = true;
}

void App::start(std::function<void(App&)> startup) {
  auto& p = *parts_;
  if (!p.backend) {
    if (options_.headless) {
      p.backend = makeHeadlessBackend();
    } else {
      WindowSetup setup;
      setup.title = "Quobs";
      setup.iconPath = (p.files->resourceDir() / "images/menu/app_icon@2x.png").string();
      setup.placePath = (findConfigDir() / "window.json").string();
      setup.fixedWidth = options_.windowWidth;
      setup.fixedHeight = options_.windowHeight;
      p.backend = makePlatformBackend(std::move(setup));
    }
    if (!p.backend->open(options_.pixelWidth, options_.pixelHeight)) {
      // A machine without a display still runs, drawing into memory.
      if (!options_.headless) logLine("no window; drawing off screen");
      p.backend = makeHeadlessBackend();
      p.backend->open(options_.pixelWidth, options_.pixelHeight);
    }
    trace_.mark(p.backend->window() ? "window-open" : "offscreen-open");
    p.renderer = std::make_unique<Renderer>(p.backend->renderer(), *p.assets,
                                            [backend = p.backend.get()] { return backend->canvas(); });
    // Alerts and helper programs of the desktop need the window; headless they wait for automation.
    if (p.backend->window()) p.native = std::make_unique<NativeUi>(platformNativeHooks(p.backend->window(), logService), logService);
    // The first frame shows at once, before the game (or the sound device) loads anything.
    if (!options_.headless) {
      draw();
      p.backend->present(p.renderer->paintedRegions());
      trace_.mark("first-present");
      p.audio = std::make_unique<Audio>(makeDeviceAudioBackend(logService), logService);
    }
  }
  if (startup) startup(*this);
  trace_.mark("startup-callback");
}

void App::frame() {
  auto& p = *parts_;
  // Work of a frame that no loop presented (a test driving frames by hand) goes first.
  runAfterPresent();
  clock_.runFrame();
  const double now = clock_.nowMs();
  p.stageShared->setNowMs(now);
  // Network completions and sound ends first, so that what they start runs in this frame's pass.
  p.http->pump(0);
  p.audio->update(now);
  p.native->pump();
  for (auto& service : services_) service(now);
  p.accelerometer.update(now);
  p.physics->step(PhysicsWorld::kStepSeconds);
  p.bodies.update();
  p.timers.update(now);
  p.tweens.update(GameClock::kFrameMs);
  p.frames.run(now);
  p.scenes->update(GameClock::kFrameMs);
  // Scene changes asked for during the frame happen here, between update and draw.
  p.scenes->apply();
  p.focus->update();
  if (trace_.enabled() && !p.scenes->currentName().empty()) trace_.mark("scene-" + p.scenes->currentName());
  if (p.native->exitRequested() && !quitting_) requestQuit();
}

double App::quietUntilMs() const {
  const auto& p = *parts_;
  const double now = clock_.nowMs();
  if (p.tweens.anyRunning() || p.frames.anyActive() || p.accelerometer.listening() || p.http->inFlight() > 0 ||
      p.scenes->pending() || p.scenes->transitioning() || quitting_ ||
      (p.physics->bodyCount() > 0 && !p.physics->paused()))
    return now;
  return std::min({p.timers.nextDueMs(), p.audio->nextEndMs(), nextChangeUnder(*p.stageShared)});
}

double App::waitMs() const {
  const double untilNextFrame = static_cast<double>(clock_.frames() + 1) * GameClock::kFrameMs - clock_.fedMs();
  const double quiet = quietUntilMs();
  if (quiet <= clock_.nowMs() + GameClock::kFrameMs) return untilNextFrame;
  // The first frame whose time reaches quiet (timers fire when due within a rounding).
  const double frame = std::ceil((quiet - 1e-9) / GameClock::kFrameMs);
  return std::min(frame * GameClock::kFrameMs - clock_.fedMs(), kMaxWaitMs);
}

void App::step(double ms) {
  const std::int64_t due = clock_.advance(ms);
  // SIGTERM cuts a long step short; the loop that called it then ends the program. A window driven
  // by commands takes its input (real keys and clicks) frame by frame, as its own loop would.
  const bool window = parts_->backend && parts_->backend->window();
  for (std::int64_t i = 0; i < due && !quitting_ && !terminate_signal::requested(); ++i) {
    if (window && !pollInput()) requestQuit();
    if (!quitting_) frame();
    runAfterPresent();
  }
}

bool App::draw(Redraw redraw) {
  auto& p = *parts_;
  if (!p.renderer) return false;
  int w = 0, h = 0;
  p.backend->outputSize(w, h);
  p.letterbox = letterboxFor(content_, w, h);
  return p.renderer->drawStage(*p.stageShared, p.letterbox, redraw);
}

Renderer* App::renderer() { return parts_->renderer.get(); }

void App::invalidateFrame() {
  if (parts_->renderer) parts_->renderer->invalidate();
}

void App::drawAndPresent() {
  const Uint64 begin = trace_.enabled() ? SDL_GetPerformanceCounter() : 0;
  // A frame that looks like the last one is neither drawn nor presented.
  if (!draw()) return;
  parts_->backend->present(parts_->renderer->paintedRegions());
  if (!trace_.enabled()) return;
  const double ms = static_cast<double>(SDL_GetPerformanceCounter() - begin) * 1000.0 /
                    static_cast<double>(SDL_GetPerformanceFrequency());
  const std::string& scene = parts_->scenes->currentName();
  trace_.mark("present-" + (scene.empty() ? std::string("none") : scene), ms);
}

bool App::readFrame(std::vector<std::uint32_t>& argb, int& width, int& height) {
  auto& p = *parts_;
  if (!p.renderer) {
    logLine("frame read before start");
    return false;
  }
  // A software target holds the last frame drawn, so only what changed since is drawn; a GPU's
  // back buffer holds nothing after a present, so the frame is drawn whole there.
  draw(p.renderer->keepsPixels() ? Redraw::Changed : Redraw::Full);
  p.backend->outputSize(width, height);
  argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (SDL_RenderReadPixels(p.backend->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) != 0) {
    logLine(std::string("could not read the frame: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool App::shot(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  if (!readFrame(pixels, w, h)) return false;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  const bool ok = surf && IMG_SavePNG(surf, path.c_str()) == 0;
  if (!ok) logLine("could not write PNG " + path + ": " + SDL_GetError());
  if (surf) SDL_FreeSurface(surf);
  return ok;
}

bool App::saveJpeg(const DisplayObject& object, const std::string& path) {
  if (!parts_->renderer) {
    logLine("saveJpeg before start");
    return false;
  }
  return parts_->renderer->saveJpeg(object, path);
}

bool App::pollInput() {
  if (!parts_->backend) return true;
  AppInput input(*this);
  return parts_->backend->pumpEvents(input);
}

double App::toContentX(double px) const { return parts_->letterbox.toContentX(px); }
double App::toContentY(double py) const { return parts_->letterbox.toContentY(py); }
double App::toPixelX(double x) const { return parts_->letterbox.toPixelX(x); }
double App::toPixelY(double y) const { return parts_->letterbox.toPixelY(y); }

int App::run(std::function<void(App&)> startup) {
  terminate_signal::install();
  start(std::move(startup));
  auto& p = *parts_;
  // What start-up put on the stage (the splash) shows now rather than a frame later.
  if (!options_.headless) drawAndPresent();
  if (options_.headless || options_.automation) {
    serveCommands(
        [this, &p](const std::string& line) {
          const nlohmann::json answer = p.automation->handle(line);
          // The window shows where the commands left the game.
          if (p.backend->window() && !quitting_) drawAndPresent();
          // A command is its own frame here (a tap may end a game): its work is done before the answer.
          runAfterPresent();
          return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        },
        [this] { return quitting_; });
    requestQuit();
    return 0;
  }
  loopTicks_ = SDL_GetTicks64();
  p.backend->loop([this]() -> double {
    if (quitting_) return -1;
    if (!pollInput() || terminate_signal::requested()) {
      requestQuit();
      return -1;
    }
    const Uint64 now = SDL_GetTicks64();
    // A long stall (a dragged window, a debugger) is not caught up frame by frame; a wait of the
    // loop's own is, so the game clock keeps up with the wall clock while nothing moves.
    const double elapsed = std::min<double>(static_cast<double>(now - loopTicks_), std::max(100.0, waitedMs_ + 100));
    loopTicks_ = now;
    const std::int64_t due = clock_.advance(elapsed);
    for (std::int64_t i = 0; i < due && !quitting_; ++i) frame();
    if (due > 0) drawAndPresent();
    runAfterPresent();
    // With nothing moving, the loop sleeps until input, a sound's end or the next frame with work.
    waitedMs_ = waitMs();
    return waitedMs_;
  });
  return 0;
}

}  // namespace engine
