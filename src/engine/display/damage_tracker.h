#pragma once
// Which regions of a frame need drawing again: a cheap recording pass notes how each object looks
// and where it reaches, and comparing it with the last frame's gives the regions; while a region
// is painted, objects outside it are culled.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/display/damage.h"
#include "engine/display/display_object.h"

namespace engine {

class DamageTracker {
 public:
  /// Starts the recording pass of a frame over screen (the whole output).
  void beginRecording(const PixelRect& screen);
  bool recording() const { return recording_; }
  /// Ends the recording pass and answers the regions to paint (none when nothing changed, the
  /// whole screen when full is asked for, there is no last frame or setting, the background,
  /// letterbox and output size, changed). keepsPixels: false when the target holds nothing of the
  /// last frame, so any change means the whole screen.
  const std::vector<PixelRect>& endRecording(std::uint64_t setting, bool full, bool keepsPixels);
  /// While recording, notes how o looks (look holds its kind's own state; place, size, colours and
  /// opacity are added here) and where it can reach, and answers true (draw nothing); while a
  /// region is painted, true when o lies outside it; otherwise false. whole: o must be drawn whole
  /// or not at all in a region (see PaintItem::whole).
  bool skip(const DisplayObject& o, const Affine& m, double alpha, Fingerprint look, double w, double h,
            bool whole = false);
  /// True while a region is painted and o (a leaf: no children), drawn w x h under m, lies wholly
  /// outside it, so that it need not be asked to draw at all.
  bool outsideRegion(const DisplayObject& o, const Affine& m, double w, double h) const;
  /// The clip the recording pass is inside (a group's clip box narrows it for its children).
  const PixelRect& recordClip() const { return recordClip_; }
  void setRecordClip(const PixelRect& clip) { recordClip_ = clip; }
  /// Culls to region while it is painted, until donePainting.
  void paintRegion(const PixelRect& region) { region_ = region; }
  void donePainting() { region_.reset(); }
  /// Forgets the last frame: the next frame is drawn whole.
  void invalidate() { haveFrame_ = false; }
  /// The regions the last frame painted.
  const std::vector<PixelRect>& painted() const { return painted_; }
  /// What the frame last recorded draws into region, back to front: all that decides its pixels.
  std::vector<PaintItem> reaching(const PixelRect& region) const;

 private:
  // Where o, drawn w x h under m, can reach: antialiased rims, mask margins and glyphs reach a
  // little past the box; a stroke half its width.
  static PixelRect reachOf(const DisplayObject& o, const Affine& m, double w, double h);
  bool recording_ = false;
  bool haveFrame_ = false;
  std::vector<PaintItem> lastFrame_, thisFrame_;
  PixelRect screen_;
  PixelRect recordClip_;
  std::optional<PixelRect> region_;  // the region being painted, for culling
  std::vector<PixelRect> painted_;
  std::uint64_t lastSetting_ = 0;
};

}  // namespace engine
