#!/usr/bin/env bash
# Copies the faces the game's font names lead to on this machine into DIR/fonts, with the list the
# browser build resolves names against (fonts/catalog.txt: family|bold|file|index). The first face
# of each weight is the default one, as a fontconfig default would be; the order is the fallbacks'.
set -euo pipefail
out="$1/fonts"
mkdir -p "$out"
: > "$out/catalog.txt"
# The default sans-serif first (Latin, Greek, Cyrillic, Arabic, Hebrew), then the game's texts' and
# the Chinese texts' faces.
for name in "DejaVu Sans" "DejaVu Sans:bold" "Comfortaa" "Comfortaa:bold" "WenQuanYi Micro Hei"; do
  IFS='|' read -r file index family weight < <(fc-match -f '%{file}|%{index}|%{family[0]}|%{weight}\n' "$name")
  bold=0
  [ "${weight%%.*}" -ge 200 ] && bold=1
  cp "$file" "$out/"
  echo "$family|$bold|$(basename "$file")|$index" >> "$out/catalog.txt"
done
