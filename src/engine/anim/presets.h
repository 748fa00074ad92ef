#pragma once

// The motions screens repeat, by what they mean. Start one with the screen as owner, so it waits
// while the screen is left and dies with it:
//
//   auto& tw = app.tweens();
//   tw.run(*this, presets::slideIn(title, 0, -80));                 // drops into place
//   tw.run(*this, sequence({presets::pop(badge), presets::pulse(badge, 1.1, 900, 0)}));
//   tw.run(*this, presets::fadeAway(piece));                        // fades, then removes it
//   tw.value(*this, {.from = 0, .to = 250, .time = 800,
//                    .onUpdate = [this](double v) { score->setText(std::to_string(int(v))); }});
//
// A preset that starts from somewhere else (slideIn, pop, springBack) puts the object there at once,
// so it never shows a frame at its resting place first. Each returns a Motion, so presets compose with
// sequence(), parallel() and repeat() and take RunParams (onComplete, onCancel, replace) in run().

#include <memory>

#include "engine/anim/motion.h"

namespace engine::presets {

/// Puts target (dx, dy) away from where it stands now and moves it back there, cubic ease-out.
Motion slideIn(const std::shared_ptr<DisplayObject>& target, double dx, double dy, double ms = 300);
/// Moves target (dx, dy) away from where it stands now, cubic ease-out.
Motion slideOut(const std::shared_ptr<DisplayObject>& target, double dx, double dy, double ms = 250);
/// Sets target's scale to fromScale at once and grows it to 1 with the elastic ease.
Motion pop(const std::shared_ptr<DisplayObject>& target, double ms = 500, double fromScale = 0.01);
/// Fades target out, then removes it (its own work ends with it).
Motion fadeAway(const std::shared_ptr<DisplayObject>& target, double ms = 300);
/// Sets target's scale to fromScale at once and lets it spring back to 1 (elastic ease).
Motion springBack(const std::shared_ptr<DisplayObject>& target, double fromScale, double ms = 500);
/// Grows target to scale and back to 1 in periodMs, times times in total (0 or less: without end).
Motion pulse(const std::shared_ptr<DisplayObject>& target, double scale = 1.1, double periodMs = 900,
             int times = 0);

}  // namespace engine::presets
