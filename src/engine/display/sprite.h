#pragma once

#include <memory>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/display/image_sheet.h"

namespace engine {

/// How a sprite plays: frames (sheet numbers, in order; empty = start..start+count-1), time per pass
/// over all frames, and loops (0 = without end; N = N passes, then it stops on the last frame).
struct Sequence {
  int start = 1;
  int count = 1;
  std::vector<int> frames = {};
  double timeMs = 1000;
  int loopCount = 0;
};

/// An animated sheet. It reads game time from its stage, so it advances only with the game clock.
class Sprite : public DisplayObject {
 public:
  /// A stopped sprite on the first frame of sequence, drawn at the frame's size.
  Sprite(std::shared_ptr<const ImageSheet> sheet, Sequence sequence);

  const char* kindName() const override { return "sprite"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  void describe(Description& out) const override;
  double width() const override;
  double height() const override;
  double nextChangeMs() const override;

  /// Starts or resumes playing (restarts from the first frame when it had finished).
  void play();
  /// Stops on the current frame; play() resumes from there.
  void pause();
  /// True while playing.
  bool isPlaying() const;
  /// Jumps to the index-th frame of the sequence (1-based) and keeps playing or paused from there.
  void setFrame(int index);
  /// Index (1-based) within the sequence of the frame shown now.
  int frameIndex() const;
  /// Sheet frame number shown now.
  int sheetFrame() const;
  const std::shared_ptr<const ImageSheet>& sheet() const { return sheet_; }

 private:
  double now() const;
  double elapsedNow() const;
  int frameAt(double elapsedMs, bool* finished) const;
  std::shared_ptr<const ImageSheet> sheet_;
  Sequence seq_;
  bool playing_ = false;
  double startMs_ = 0;    // game time at which elapsed 0 was, while playing
  double elapsedMs_ = 0;  // elapsed when paused
};

}  // namespace engine
