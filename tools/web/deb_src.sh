#!/usr/bin/env bash
# Gives apt the source packages of the suites it installs from: a deb-src entry beside each deb one,
# same mirror, suite, components and key. Idempotent: once the entry is there, nothing is done.
set -euo pipefail

entry=/etc/apt/sources.list.d/quobs-deb-src.sources
[ -f "$entry" ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# deb822 stanzas of the enabled .sources files and one-line entries of the .list files, both
# rewritten as deb-src stanzas.
stanzas=$(
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:([^\n]* )?deb( |\n|$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { opts = ""; i = 2
                       if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                       printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i+1)
                       for (j = i + 2; j <= NF; j++) printf " %s", $j
                       printf "\n\n" }' "$f"
  done
)
[ -n "$stanzas" ] || { echo "deb_src: no deb entry to mirror" >&2; exit 1; }
printf '%s\n' "$stanzas" | "${sudo_cmd[@]}" tee "$entry" >/dev/null
"${sudo_cmd[@]}" apt-get update -q
