#include "engine/automation/automation.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/analytics/analytics.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/utf8.h"
#include "engine/native/native_ui.h"
#include "engine/net/http_client.h"
#include "engine/display/image.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "engine/input/accelerometer.h"
#include "engine/input/keyboard_focus.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/input/window_events.h"
#include "engine/ui/focus_navigator.h"

namespace engine {

using nlohmann::json;

namespace {

json error(const std::string& why) { return json{{"error", why}}; }

// One hour of game time per `step`: a few seconds of work at most, so a mistyped figure is an
// error at once rather than a process that runs for hours or a frame count that overflows.
constexpr double kMaxStepMs = 3600000;
json ok() { return json{{"ok", true}}; }

// Accepts a string only if all of it is one finite number: "12px" stops short of the end, and
// "inf" and "nan" parse but fail isfinite. A leading plus is refused too. out may have been
// written even when the result is false.
bool toNumber(const std::string& s, double& out) {
  const char* b = s.data();
  auto r = std::from_chars(b, b + s.size(), out);
  return r.ec == std::errc() && r.ptr == b + s.size() && std::isfinite(out);
}

// Coordinates to hundredths keep `tree` lines short and stable across runs.
json num(double v) {
  // 3.14159 becomes 3.14, while 12.0 is returned as the integer 12 and prints without a fraction.
  // A tiny negative such as -0.001 comes out as plain 0.
  const double r = std::round(v * 100) / 100;
  // The bound keeps the cast within long long; larger values, infinities and NaN stay doubles.
  if (r == std::floor(r) && std::abs(r) < 1e15) return static_cast<long long>(r);
  return r;
}

// The keys the program answers to: the back key, focus, page and board keys, letters and digits.
bool knownKey(const std::string& name) {
  static const char* const named[] = {"escape", "backspace", "tab", "return", "space", "up", "down",
                                      "left", "right", "pageup", "pagedown"};
  for (const char* n : named)
    if (name == n) return true;
  return name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'));
}

json nullable(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// A control's accessibility id; one without its own (a swipe strip, whose box carries it) goes by
// the first id inside it.
std::string idWithin(const DisplayObject& o) {
  if (!o.id.empty()) return o.id;
  for (const auto& c : o.children())
    if (std::string id = idWithin(*c); !id.empty()) return id;
  return {};
}

// Appends o and its descendants to one flat list, a parent before its children and siblings in
// their stored order. An invisible object leaves out its whole subtree.
void walk(const DisplayObject& o, double parentAlpha, json& out) {
  if (!o.isVisible) return;
  // Opacity multiplies down the tree: 0.5 inside 0.5 is reported as 0.25. The product is passed on
  // unclamped and clamped only when written out.
  const double alpha = parentAlpha * o.alpha;
  // A layer is structure: what it holds is listed as if it sat on the stage.
  if (std::string_view(o.kindName()) == "layer") {
    // The layer gets no entry, but its alpha still reaches its children and its isVisible has
    // already been honoured.
    for (const auto& c : o.children()) walk(*c, alpha, out);
    return;
  }
  json e;
  e["kind"] = o.kindName();
  e["id"] = nullable(o.id);
  // describe fills in just what applies to the object. Absent fields are written as null, so each
  // entry has the same keys.
  Description d;
  o.describe(d);
  e["text"] = d.text ? json(*d.text) : json(nullptr);
  e["image"] = d.image ? json(*d.image) : json(nullptr);
  e["frame"] = d.frame ? json(*d.frame) : json(nullptr);
  const Bounds b = o.contentBounds();
  e["x"] = num(o.contentX());
  e["y"] = num(o.contentY());
  e["bounds"] = json::array({num(b.xMin), num(b.yMin), num(b.xMax), num(b.yMax)});
  e["alpha"] = num(std::clamp(alpha, 0.0, 1.0));
  e["xScale"] = num(o.xScale);
  e["yScale"] = num(o.yScale);
  out.push_back(std::move(e));
  for (const auto& c : o.children()) walk(*c, alpha, out);
}

// Splits on runs of whitespace, so no word is empty and a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// The text after the command word, exactly as typed (for `type` and `set` values with blanks).
std::string restAfter(const std::string& line, std::size_t skipWords) {
  std::size_t i = 0;
  for (std::size_t w = 0; w < skipWords; ++w) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  // One blank separates the text from the word before it; further blanks belong to the text. "set
  // name  Bob", with two blanks before Bob, yields " Bob".
  if (i < line.size() && line[i] == ' ') ++i;
  return line.substr(std::min(i, line.size()));
}

}  // namespace

Automation::Automation(App& app) : app_(app) {
  auto touch = [this](TouchPhase phase) {
    return [this, phase](const std::vector<std::string>& a) -> json {
      double x, y;
      if (a.size() != 2 || !toNumber(a[0], x) || !toNumber(a[1], y)) return error("expects X Y");
      app_.touches().dispatch(phase, x, y, 0);
      return ok();
    };
  };
  commands_["down"] = touch(TouchPhase::Began);
  commands_["move"] = touch(TouchPhase::Moved);
  commands_["up"] = touch(TouchPhase::Ended);
  commands_["tap"] = [this](const std::vector<std::string>& a) -> json {
    double x, y;
    if (a.size() != 2 || !toNumber(a[0], x) || !toNumber(a[1], y)) return error("tap expects X Y");
    app_.touches().dispatch(TouchPhase::Began, x, y, 0);
    app_.touches().dispatch(TouchPhase::Ended, x, y, 0);
    return ok();
  };
  commands_["step"] = [this](const std::vector<std::string>& a) -> json {
    double ms;
    if (a.size() != 1 || !toNumber(a[0], ms) || ms < 0 || ms > kMaxStepMs)
      return error("step expects MS from 0 to 3600000");
    app_.step(ms);
    return json{{"time", num(app_.clock().fedMs())}};
  };
  commands_["tilt"] = [this](const std::vector<std::string>& a) -> json {
    double x, y;
    if (a.size() != 2 || !toNumber(a[0], x) || !toNumber(a[1], y)) return error("tilt expects X Y in g");
    app_.accelerometer().setTilt(x, y);
    const auto& r = app_.accelerometer().reading();
    return json{{"tilt", {{"x", num(r.xGravity)}, {"y", num(r.yGravity)}, {"z", num(r.zGravity)}}}};
  };
  commands_["key"] = [this](const std::vector<std::string>& a) -> json {
    if (a.size() != 1) return error("key expects NAME (back, tab, shift+tab, return, space, up, pagedown, p, 1, ...)");
    std::string name = a[0];
    const bool shift = name.rfind("shift+", 0) == 0;
    if (shift) name = name.substr(6);
    // The back key is the window's Escape.
    if (name == "back") name = "escape";
    if (!knownKey(name)) return error("unknown key " + a[0]);
    // As the window delivers keys: a field being edited first, then the listeners.
    app_.keyInput(KeyEvent{name, true, shift});
    app_.keyInput(KeyEvent{name, false, shift});
    return ok();
  };
  commands_["window"] = [this](const std::vector<std::string>& a) -> json {
    const auto change = a.size() == 1 ? windowChangeNamed(a[0]) : std::nullopt;
    if (!change) return error("window expects focus-lost, focus-gained, minimised or restored");
    app_.windowChanged(*change);
    return ok();
  };
  commands_["quit"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("quit takes no arguments");
    app_.requestQuit();
    return ok();
  };
  commands_["focused"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("focused takes no arguments");
    const DisplayObject* f = app_.focus().focused();
    if (!f) return json{{"focused", nullptr}};
    const Bounds b = f->contentBounds();
    return json{{"focused",
                 {{"id", nullable(idWithin(*f))},
                  {"kind", f->kindName()},
                  {"bounds", json::array({num(b.xMin), num(b.yMin), num(b.xMax), num(b.yMax)})}}}};
  };
  commands_["scene"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("scene takes no arguments");
    const auto& cur = app_.scenes().currentName();
    const auto& prev = app_.scenes().previousName();
    return json{{"scene", nullable(cur)}, {"previous", prev ? json(*prev) : json(nullptr)}};
  };
  commands_["tree"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("tree takes no arguments");
    return tree();
  };
  commands_["shot"] = [this](const std::vector<std::string>& a) -> json {
    if (a.size() != 1) return error("shot expects FILE");
    if (!app_.shot(a[0])) return error("could not write " + a[0]);
    return ok();
  };
  commands_["goto"] = [this](const std::vector<std::string>& a) -> json {
    if (a.empty() || a.size() > 2) return error("goto expects SCENE [EFFECT]");
    const auto effect = sceneEffectNamed(a.size() == 2 ? a[1] : "");
    if (!effect) return error("unknown effect " + a[1]);
    app_.scenes().gotoScene(a[0], *effect);
    if (!app_.scenes().has(a[0])) return error("no scene named " + a[0]);
    app_.scenes().apply();
    return ok();
  };
  commands_["events"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("events takes no arguments");
    return json{{"events", app_.analytics().events()}};
  };
  commands_["sounds"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("sounds takes no arguments");
    json list = json::array();
    for (const auto& p : app_.audio().plays())
      list.push_back({{"time", num(p.timeMs)}, {"channel", p.channel}, {"sound", p.sound}});
    return json{{"sounds", std::move(list)}};
  };
  commands_["requests"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("requests takes no arguments");
    json list = json::array();
    for (const auto& r : app_.http().sent()) {
      json headers = json::object();
      for (const auto& [k, v] : r.headers) headers[k] = v;
      list.push_back({{"time", num(r.timeMs)}, {"method", r.method}, {"url", r.url}, {"headers", std::move(headers)},
                      {"body", r.body}});
    }
    return json{{"requests", std::move(list)}};
  };
  commands_["alert"] = [this](const std::vector<std::string>& a) -> json {
    if (!a.empty()) return error("alert takes no arguments");
    const auto& pending = app_.native().pendingAlert();
    if (!pending) return json{{"alert", nullptr}};
    return json{{"alert", {{"title", pending->title}, {"message", pending->message}, {"buttons", pending->buttons}}}};
  };
  commands_["alert-button"] = [this](const std::vector<std::string>& a) -> json {
    double n;
    if (a.size() != 1 || !toNumber(a[0], n) || n != std::floor(n)) return error("alert-button expects N");
    if (!app_.native().pendingAlert()) return error("no alert is shown");
    // A number beyond int is no button, and casting it would be undefined.
    const bool inRange = std::fabs(n) <= std::numeric_limits<int>::max();
    if (!inRange || !app_.native().answerAlert(static_cast<int>(n))) return error("the alert has no button " + a[0]);
    return ok();
  };
}

// An existing entry of that name is replaced. handle answers type, submit and set before it
// consults the map, so entries under those names are not reached.
void Automation::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

json Automation::tree() const {
  json objects = json::array();
  // The stage itself is not listed, but its alpha is the starting factor for everything on it.
  for (const auto& c : app_.stage().children()) walk(*c, app_.stage().alpha, objects);
  return json{{"objects", std::move(objects)}};
}

json Automation::handle(const std::string& rawLine) {
  std::string line = rawLine;
  // Lines ending in CRLF leave a carriage return here, which would otherwise end up in the text of
  // type and set.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto w = words(line);
  if (w.empty()) return error("empty command");
  const std::string& name = w[0];
  // Commands whose last argument is free text take the rest of the line as it is.
  if (name == "type") {
    // Blanks are text too: a name of spaces alone is typed as it is.
    const std::string text = restAfter(line, 1);
    // "type" followed by one blank has no text and fails; followed by two blanks it types a single
    // one.
    if (text.empty()) return error("type expects TEXT");
    if (!validUtf8(text)) return error("type expects UTF-8 text");
    if (!app_.keyboard().type(text)) return error("no text field has the focus");
    return ok();
  }
  if (name == "submit") {
    if (w.size() != 1) return error("submit takes no arguments");
    if (!app_.keyboard().submit()) return error("no text field has the focus");
    return ok();
  }
  if (name == "set") {
    // At least one word must follow the field name, so set cannot pass on a value made only of
    // blanks.
    if (w.size() < 3) return error("set expects FIELD VALUE");
    if (!setHook_) return error("set is not available");
    // The field is a single word, but the value is the raw rest of the line: "set name Ann Lee"
    // passes "name" and "Ann Lee".
    const std::string why = setHook_(w[1], restAfter(line, 2));
    return why.empty() ? ok() : error(why);
  }
  auto it = commands_.find(name);
  if (it == commands_.end()) return error("unknown command " + name);
  // A handler that throws still produces one answer, though what it did before throwing is not
  // undone. This covers commands from the map, not the three handled above.
  try {
    // The command name is left out, so a[0] in a handler is the first argument.
    return it->second(std::vector<std::string>(w.begin() + 1, w.end()));
  } catch (const std::exception& e) {
    return error(std::string("command failed: ") + e.what());
  }
}

}  // namespace engine
