#include "engine/display/sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/display/stage.h"
#include "engine/display/renderer.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<const ImageSheet> sheet, Sequence sequence)
    : sheet_(std::move(sheet)), seq_(std::move(sequence)) {
  // At least one frame is stored even for a count of 0, as frameAt divides by the number of frames
  // and sheetFrame indexes them.
  if (seq_.frames.empty())
    for (int i = 0; i < std::max(1, seq_.count); ++i) seq_.frames.push_back(seq_.start + i);
}

double Sprite::now() const { return stage() ? stage()->nowMs() : 0; }

double Sprite::elapsedNow() const { return playing_ ? now() - startMs_ : elapsedMs_; }

int Sprite::frameAt(double elapsed, bool* finished) const {
  const int n = static_cast<int>(seq_.frames.size());
  const double perFrame = seq_.timeMs / n;
  if (finished) *finished = false;
  if (perFrame <= 0) return 0;
  // The small addition keeps a time exactly on a frame's start from rounding into the frame
  // before. Four frames in 1000 ms put 750 at step 3 and 1250 at step 5, which wraps to the second
  // frame.
  auto step = static_cast<long long>(std::floor(elapsed / perFrame + 1e-9));
  if (step < 0) step = 0;
  if (seq_.loopCount > 0 && step >= static_cast<long long>(n) * seq_.loopCount) {
    if (finished) *finished = true;
    return n - 1;
  }
  return static_cast<int>(step % n);
}

double Sprite::nextChangeMs() const {
  const int n = static_cast<int>(seq_.frames.size());
  const double perFrame = seq_.timeMs / n;
  if (!isPlaying() || n < 2 || perFrame <= 0) return std::numeric_limits<double>::infinity();
  // The step frameAt counts now, and the time the next one begins.
  const double steps = std::max(0.0, std::floor(elapsedNow() / perFrame + 1e-9));
  // The last step of the last pass stays.
  if (seq_.loopCount > 0 && steps + 1 >= static_cast<double>(n) * seq_.loopCount)
    return std::numeric_limits<double>::infinity();
  return startMs_ + (steps + 1) * perFrame;
}

void Sprite::play() {
  bool finished = false;
  frameAt(elapsedNow(), &finished);
  if (playing_ && !finished) return;
  const double from = finished ? 0 : elapsedMs_;
  startMs_ = now() - from;
  playing_ = true;
}

void Sprite::pause() {
  if (!playing_) return;
  elapsedMs_ = now() - startMs_;
  playing_ = false;
}

bool Sprite::isPlaying() const {
  bool finished = false;
  frameAt(elapsedNow(), &finished);
  return playing_ && !finished;
}

void Sprite::setFrame(int index) {
  const int n = static_cast<int>(seq_.frames.size());
  if (index < 1) index = 1;
  if (index > n) index = n;
  // The start time of that frame in the first pass, so loops already played are forgotten.
  const double at = (index - 1) * (seq_.timeMs / n);
  if (playing_) startMs_ = now() - at;
  else elapsedMs_ = at;
}

int Sprite::frameIndex() const { return frameAt(elapsedNow(), nullptr) + 1; }

int Sprite::sheetFrame() const { return seq_.frames[static_cast<std::size_t>(frameIndex() - 1)]; }

double Sprite::width() const {
  const SheetFrame* f = sheet_ ? sheet_->frame(sheetFrame()) : nullptr;
  return f ? f->width : 0;
}

double Sprite::height() const {
  const SheetFrame* f = sheet_ ? sheet_->frame(sheetFrame()) : nullptr;
  return f ? f->height : 0;
}

void Sprite::draw(Renderer& renderer, const Affine& m, double alpha) const { renderer.draw(*this, m, alpha); }

void Sprite::describe(Description& out) const {
  if (sheet()) out.image = sheet()->path();
  out.frame = sheetFrame();
}

}  // namespace engine
