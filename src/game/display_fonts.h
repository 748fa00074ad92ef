#pragma once
// The display face the game names beside the languages' own fonts: the language names of the
// settings and the word of the share images. Each pattern lists the face first and its packaged
// serif stand-in after it (fonts-noto-cjk: it has every glyph of the seven language names), so
// fontconfig takes the face where it is installed and the stand-in elsewhere; where the face is
// installed but lacks a letter (it has no Cyrillic), the text falls back to the stand-in letter by
// letter, so all seven names are written in one face and its one fallback.

namespace quobs {

/// The display face, regular.
inline constexpr const char* kDisplayFont = "Cardenio Modern,CardenioModern,Noto Serif CJK SC";
/// The display face, bold.
inline constexpr const char* kDisplayFontBold = "Cardenio Modern,CardenioModern,Noto Serif CJK SC:bold";

}  // namespace quobs
