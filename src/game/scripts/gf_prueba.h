#pragma once
// Module `gf_prueba`: the currency counter (`createQuobsTotales`, `setQuobsTotalesText`) and the
// hub's shop panel (`createMagias`, in magias.h), which keeps that counter up to date.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"

namespace engine {
class TweenManager;
}

namespace quobs {

/// The text of an amount of quobs: the whole number, no grouping, then " QUOBS".
std::string quobsText(std::int64_t n);

/// The currency counter: a pill sized once for the total it was built with, and the total as text.
/// It takes no touches. The text carries the id "quobs", the pill and text together "quobs body".
class QuobsTotales {
 public:
  /// Builds the counter into parent at (0, 0) showing total in font; the caller places group().
  QuobsTotales(engine::Group& parent, const std::string& font, std::int64_t total);

  /// `setQuobsTotalesText`: the text becomes n followed by " QUOBS"; the pill keeps its size.
  void setQuobsTotalesText(std::int64_t n);

  /// The cue of a purchase refused for want of quobs, beside its sound: the total turns red while
  /// the counter shakes side to side for kRefusalMs, then both are as they were. A refusal during
  /// the cue starts it again.
  void refuse(engine::TweenManager& tweens);
  /// How long the refusal cue lasts.
  static constexpr double kRefusalMs = 480;

  /// Scales the counter down, if need be, so that its pill is at most maxWidth wide on screen
  /// (a large total must not run under the controls beside it or off the screen).
  void fitWidth(double maxWidth);

  /// The counter's group, to place and move.
  const std::shared_ptr<engine::Group>& group() const { return group_; }
  /// The pill and the text, for tests.
  const engine::RoundedRect& pill() const { return *pill_; }
  const engine::Text& text() const { return *text_; }

 private:
  std::shared_ptr<engine::Group> group_;
  // The pill and the text, shaken inside group_ so that whoever places group_ keeps moving it.
  std::shared_ptr<engine::Group> body_;
  std::shared_ptr<engine::RoundedRect> pill_;
  std::shared_ptr<engine::Text> text_;
  std::uint64_t shake_ = 0;
};

/// `createQuobsTotales`: a counter in parent showing total (the cached `total_quobs`).
std::unique_ptr<QuobsTotales> createQuobsTotales(engine::Group& parent, const std::string& font, std::int64_t total);

}  // namespace quobs
