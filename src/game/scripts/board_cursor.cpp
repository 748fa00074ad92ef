#include "game/scripts/board_cursor.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/input/touch.h"
#include "engine/ui/focus_navigator.h"
#include "game/palette.h"
#include "game/rules/board_geometry.h"

namespace quobs {

namespace {

// Around a whole piece: the hat rises above the face, whose centre is the cell's rest point.
constexpr double kCursorWidth = 44, kCursorHeight = 54, kCursorRise = 6;

}  // namespace

BoardCursor::BoardCursor(engine::App& app, const engine::Owner& owner, engine::Group& layer,
                         std::function<bool()> active)
    : app_(app), active_(std::move(active)) {
  cursor_ = std::make_shared<engine::RoundedRect>(0, 0, kCursorWidth, kCursorHeight, 10);
  cursor_->setFillColor(kClear);
  cursor_->setStrokeColor(kBoardCursor);
  cursor_->setStrokeWidth(3);
  cursor_->id = "board cursor";
  cursor_->isVisible = false;
  // Pinned, so pieces that fall in later are drawn behind it.
  layer.insertPinned(cursor_);
  app_.keys().add(owner, [this](const engine::KeyEvent& e) { return onKey(e); });
}

BoardCursor::~BoardCursor() = default;

void BoardCursor::show() {
  cursor_->isVisible = true;
  cursor_->x = pieceRestX(cell_.i, app_.content().width);
  cursor_->y = pieceRestY(cell_.j, app_.content().height) - kCursorRise;
}

void BoardCursor::tapAt(const engine::DisplayObject& target) {
  const engine::Bounds b = target.contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  app_.touches().dispatch(engine::TouchPhase::Began, x, y, kTouchId);
  app_.touches().dispatch(engine::TouchPhase::Ended, x, y, kTouchId);
}

bool BoardCursor::onKey(const engine::KeyEvent& e) {
  if (!e.down || (active_ && !active_())) return false;
  const std::string& k = e.name;
  int di = 0, dj = 0;
  if (k == "left") di = -1;
  else if (k == "right") di = 1;
  else if (k == "up") dj = -1;
  else if (k == "down") dj = 1;
  if (di != 0 || dj != 0) {
    // The first arrow shows the cursor where it is; the ring over the buttons gives way to it.
    if (cursor_->isVisible) {
      cell_.i = std::clamp(cell_.i + di, 1, kBoardSize);
      cell_.j = std::clamp(cell_.j + dj, 1, kBoardSize);
    }
    app_.focus().clear();
    show();
    return true;
  }
  if (k == "return" || k == "keypad enter" || k == "space") {
    // A button the ring is on takes Enter; the first Enter with none shows the cursor.
    if (app_.focus().focused()) return false;
    if (cursor_->isVisible) {
      tapAt(*cursor_);
    } else {
      show();
    }
    return true;
  }
  if (k == "tab") {
    // With no button to ring (a tutorial's board before its panel), Tab shows the cursor instead.
    if (app_.focus().candidates().empty()) {
      show();
      return true;
    }
    // One orange mark at a time: the cursor gives way to the ring until the next arrow.
    cursor_->isVisible = false;
  }
  return false;
}

}  // namespace quobs
