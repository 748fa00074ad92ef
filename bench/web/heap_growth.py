#!/usr/bin/env python3
"""Where the page's WebAssembly memory grows: the page played as bench/web/budgets.py plays it (the
first screen, one timed game with a group touched every second, then --games whole games), with
WebAssembly.Memory.prototype.grow wrapped by a script run before the page's, so each growth is
printed with its size and its stack. The memory is never given back, so its last size is the peak
the allocator reached. Built with the functions' names the stacks name the program's functions:

    EMCC_CFLAGS=--profiling-funcs QUOBS_WEB_BUILD=build-web-names bash tools/web/build.sh
    bench/web/heap_growth.py --site build-web-names/bin [--games 10]

A tool to run by hand, never by ctest.
"""
import argparse
import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_driver import Game  # noqa: E402
from budgets import TIMED_GAME  # noqa: E402

WATCH_GROWTH = """(() => {
  Error.stackTraceLimit = 40;
  const grow = WebAssembly.Memory.prototype.grow;
  window.quobsGrowths = [];
  WebAssembly.Memory.prototype.grow = function (pages) {
    const from = this.buffer.byteLength;
    const result = grow.call(this, pages);
    window.quobsGrowths.push({from, to: this.buffer.byteLength, stack: new Error().stack});
    return result;
  };
})();"""

# The runtime's own frames above the allocator say nothing.
RUNTIME = ("WebAssembly.Memory.grow", "emscripten_realloc_buffer", "_emscripten_resize_heap", "<anonymous>")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web", "bin"))
    ap.add_argument("--games", type=int, default=10)
    args = ap.parse_args()
    game = Game(site=args.site, seed=7, scripts=[WATCH_GROWTH])
    memory = lambda: game.browser.evaluate("Module.HEAP8.length") / 2**20  # noqa: E731
    try:
        game.step(1500)
        game.ok("set tutorial 1")
        print(f"at the start: {memory():.1f} MB")
        game.browser.evaluate(TIMED_GAME % 2700)
        print(f"after the timed game: {memory():.1f} MB")
        for n in range(1, args.games + 1):
            for command in ("set modo 0", "goto game", "step 90000"):
                game.ok(command)
            print(f"after game {n}: {memory():.1f} MB")
        for g in json.loads(game.browser.evaluate("JSON.stringify(window.quobsGrowths)")):
            print(f"\ngrew {g['from'] / 2**20:.1f} -> {g['to'] / 2**20:.1f} MB")
            for line in g["stack"].splitlines()[1:]:
                if not any(r in line for r in RUNTIME):
                    print(line.rstrip()[:300])
    finally:
        game.close()


if __name__ == "__main__":
    main()
