#!/usr/bin/env bash
# Builds the handler fuzzer with clang (libFuzzer, ASan, UBSan) and runs it for a bounded time.
# usage: run_fuzz.sh <work dir> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$1"
seconds="${2:-20}"
mkdir -p "$work/corpus"
binary="$work/rankd_handler_fuzz"
sources=("$here/handler_fuzz.cpp")
for f in "$root"/src/server/*.cpp; do
  [ "$(basename "$f")" = main.cpp ] || sources+=("$f")
done
# Rebuild only when a source or header is newer than the binary.
if [ ! -x "$binary" ] || [ -n "$(find "$root/src/server" "$here" -newer "$binary" -name '*.[ch]*' -print -quit)" ]; then
  pids=()
  objects=()
  for f in "${sources[@]}"; do
    o="$work/$(basename "$f").o"
    objects+=("$o")
    clang++ -std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
      -I "$root/src" $(pkg-config --cflags sqlite3 hiredis) -c "$f" -o "$o" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs sqlite3 hiredis) -lpthread -o "$binary"
fi
cp -n "$here"/corpus/* "$work/corpus/" 2>/dev/null || true
export ASAN_OPTIONS=detect_leaks=0
"$binary" -max_total_time="$seconds" -max_len=6000 -timeout=10 -print_final_stats=1 "$work/corpus"
