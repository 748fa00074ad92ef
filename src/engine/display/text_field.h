#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/display/display_object.h"

namespace engine {

/// Phases of editing a text field.
enum class EditPhase { Began, Edited, Ended, Submitted };

/// What an editing listener is told: the phase and the text after it.
struct EditEvent {
  EditPhase phase;
  std::string text;
};

/// A single-line editable text drawn by the engine: a white box of w x h with the text in font at
/// size. A touch on it takes the keyboard focus (or KeyboardFocus::set does), which shows the
/// keyboard; a touch elsewhere ends editing and hides it, as on a phone. It is focusable, so the
/// focus ring reaches it and Enter begins editing. Typed UTF-8 text is appended, backspace removes
/// the last character, Enter submits, Tab and Escape end the editing. An input method's text being
/// composed shows underlined after the text and joins it only when the input method commits it.
class TextField : public DisplayObject {
 public:
  TextField(double x, double y, double w, double h, std::string font = "DejaVu Sans", double size = 16);

  const char* kindName() const override { return "textField"; }
  bool notesOwnLook() const override { return true; }
  void draw(Renderer& renderer, const Affine& m, double alpha) const override;
  void describe(Description& out) const override;
  /// A field takes touches (to get the keyboard) even without a handler.
  bool takesTouches() const override { return true; }
  double width() const override { return w_; }
  double height() const override { return h_; }

  const std::string& text() const { return text_; }
  /// Replaces the text without an editing event.
  void setText(std::string text) {
    text_ = std::move(text);
    keyContent();
  }
  /// Grey text shown while empty.
  void setPlaceholder(std::string text) {
    placeholder_ = std::move(text);
    keyContent();
  }
  const std::string& placeholder() const { return placeholder_; }
  const std::string& font() const { return font_; }
  double size() const { return size_; }
  /// The input method's text being composed: shown after text(), not yet part of it.
  const std::string& composition() const { return composition_; }
  /// A hash of text(), composition(), placeholder() and font(), made when they change, for a frame
  /// to compare without reading them.
  std::uint64_t contentKey() const { return contentKey_; }
  /// Longest text() in bytes (0: no limit); typed text beyond it is cut between characters.
  void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
  std::size_t maxBytes() const { return maxBytes_; }
  /// Without a background the white box is not drawn (its outline shows only while editing).
  void setHasBackground(bool shown) { hasBackground_ = shown; }
  bool hasBackground() const { return hasBackground_; }
  /// Centres the text in the box instead of starting it at the left edge.
  void setCentred(bool centred) { centred_ = centred; }
  bool centred() const { return centred_; }
  /// Installs the editing listener.
  void setEditListener(std::function<void(const EditEvent&)> listener) { listener_ = std::move(listener); }
  /// True while it holds the keyboard focus.
  bool hasFocus() const { return focused_; }

 private:
  friend class KeyboardFocus;
  void notify(EditPhase phase);
  // Called after every change of the texts (the keyboard's focus edits them in place too).
  void keyContent();
  double w_, h_;
  std::string text_, placeholder_, font_, composition_;
  std::uint64_t contentKey_ = 0;
  double size_;
  std::size_t maxBytes_ = 0;
  bool focused_ = false;
  bool hasBackground_ = true;
  bool centred_ = false;
  std::function<void(const EditEvent&)> listener_;
};

}  // namespace engine
