#!/usr/bin/env python3
"""The browser build's budgets, in Debian's headless Chromium as a phone (390 x 844 CSS pixels at
DPR 3, mobile) on loopback, the page served by tools/web/serve.py (precompressed copies sent):

- bytes before the first screen: the compressed bytes (DevTools' encodedDataLength) of every
  response asked for before the page asks for its later package, which it does once the game runs;
  the later package's bytes beside them;
- the first frame's time: from navigation until the canvas shows the game's first screen, with a
  cold profile (nothing cached) and again warm (the service worker's cache);
- the heaviest game frame: the page's own timing of each automation `step 33` (one frame: the
  game's update, its draw and the copy to the canvas) over a whole game with a group touched every
  second, its largest and 99th percentile;
- the tab's memory after --games whole games (`set modo 0`, `goto game`, `step 90000`: the clock
  runs out, the after-game screens run): the private memory footprint of the page's renderer
  process (what Chromium's task manager calls a tab's memory), its resident memory beside it (which
  counts pages shared with other processes), with the WebAssembly memory and the JavaScript heap,
  at the start and after the games, and the same two of a blank page's tab.

A benchmark to run by hand, never by ctest:

    bench/web/budgets.py [--site build-web/bin] [--games 100]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from browser import Browser  # noqa: E402
from page_server import start_page_server  # noqa: E402
from browser_driver import Game  # noqa: E402
from first_frame import CANVAS_DRAWN  # noqa: E402

PHONE = dict(width=390, height=844, scale=3, mobile=True)

# One whole game timed frame by frame in the page: a group (a piece with a neighbour of its kind)
# touched every 30 frames, each frame's `step 33` timed with performance.now().
TIMED_GAME = """(() => {
  const ask = line => JSON.parse(window.quobsAutomation(line));
  const pair = () => {
    const cells = new Map();
    for (const o of ask('tree').objects) {
      const w = (o.id || '').split(' ');
      if (w.length === 4 && w[0] === 'piece' && w[3] !== 'bomba') cells.set(w[1] + ',' + w[2], [w[3], o.x, o.y]);
    }
    for (const [key, [kind, x, y]] of cells) {
      const [i, j] = key.split(',').map(Number);
      for (const n of [(i + 1) + ',' + j, i + ',' + (j + 1)])
        if (cells.has(n) && cells.get(n)[0] === kind) return [x, y];
    }
    return null;
  };
  ask('set modo 0');
  ask('goto game');
  const times = [];
  for (let frame = 0; frame < %d && ask('scene').scene === 'game'; frame++) {
    if (frame %% 30 === 15) { const p = pair(); if (p) ask('tap ' + p[0] + ' ' + p[1]); }
    const t0 = performance.now();
    ask('step 33');
    times.push(performance.now() - t0);
  }
  return times;
})()"""


def first_screen(site):
    """Bytes before the first screen and the first frame's time, cold then warm."""
    server, address = start_page_server(site)
    browser = Browser(**PHONE)
    try:
        browser.watch("Network.requestWillBeSent", "Network.loadingFinished", "Network.responseReceived")
        browser.call("Network.enable")
        out = {}
        for run in ("cold", "warm"):
            browser.events.clear()
            started = time.monotonic()
            browser.open(address)
            drawn = browser.wait_for(CANVAS_DRAWN + " > 0.5", 60)
            out[f"first frame, {run} (s)"] = round(time.monotonic() - started, 2) if drawn else None
            if run == "cold":
                browser.wait_for("document.documentElement.dataset.laterFiles === 'arrived'", 60)
                time.sleep(0.5)
                browser.evaluate("1")  # takes in the events that came meanwhile
                out.update(bytes_before_later(browser.events))
                # The worker in place and in control, for the warm run.
                browser.wait_for("navigator.serviceWorker.controller !== null", 60)
        return out
    finally:
        browser.close()
        server.terminate()
        server.wait()


def bytes_before_later(events):
    urls, order, encodings, sizes = {}, [], {}, {}
    for e in events:
        p = e["params"]
        if e["method"] == "Network.requestWillBeSent":
            urls[p["requestId"]] = p["request"]["url"]
            order.append(p["requestId"])
        elif e["method"] == "Network.responseReceived":
            encodings[p["requestId"]] = p["response"].get("headers", {}).get("Content-Encoding", "")
        elif e["method"] == "Network.loadingFinished":
            sizes[p["requestId"]] = p["encodedDataLength"]
    later = next((i for i, r in enumerate(order) if urls[r].endswith("quobs-later.js")), len(order))
    first = order[:later]
    after = [r for r in order[later:] if re.search(r"quobs-later\.(js|data)$", urls[r])]
    name = lambda r: urls[r].rsplit("/", 1)[1] or "index.html"  # noqa: E731
    return {
        "bytes before the first screen": sum(sizes.get(r, 0) for r in first),
        "responses before it": {name(r): f"{sizes.get(r, 0)} {encodings.get(r, '')}".strip() for r in first},
        "later package bytes": sum(sizes.get(r, 0) for r in after),
    }


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))]


def process_memory_kb(pid):
    """A process's private memory footprint as Chromium's task manager computes it on Linux (its
    anonymous resident memory and its swap: RssAnon + VmSwap), and its resident memory (VmRSS),
    which also counts the libraries and fonts it shares with the browser and other processes."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            name, _, value = line.partition(":")
            if value.strip().endswith(" kB"):
                fields[name] = int(value.split()[0])
    return fields.get("RssAnon", 0) + fields.get("VmSwap", 0), fields.get("VmRSS", 0)


def renderers(browser):
    """The browser's renderer processes: they are the zygote's children rather than the browser's,
    so the whole tree is walked."""
    rows = [line.split(None, 2) for line in
            subprocess.run(["ps", "-e", "-o", "pid=,ppid=,args="], capture_output=True, text=True).stdout.splitlines()]
    family, grew = {browser.process.pid}, True
    while grew:
        grew = False
        for pid, ppid, _ in rows:
            if int(ppid) in family and int(pid) not in family:
                family.add(int(pid))
                grew = True
    return [int(pid) for pid, _, args in rows if int(pid) in family and "--type=renderer" in args]


PROBE_MB = 64


def tab_renderer(browser):
    """The renderer process of the page's tab, found by what it does rather than by its size: the
    one whose private memory grows by PROBE_MB when the page fills an array of that size (a GPU or
    browser process, or another renderer, does not). The array is dropped and collected after."""
    before = {pid: process_memory_kb(pid)[0] for pid in renderers(browser)}
    browser.evaluate(f"window.quobsMemoryProbe = new Uint8Array({PROBE_MB} << 20).fill(1), 0")
    grown = {pid: process_memory_kb(pid)[0] - kb for pid, kb in before.items()}
    browser.evaluate("delete window.quobsMemoryProbe")
    browser.call("HeapProfiler.collectGarbage")
    pid = max(grown, key=grown.get, default=None)
    if pid is None or grown[pid] < PROBE_MB * 1024 * 3 // 4:
        raise SystemExit(f"no renderer took the page's {PROBE_MB} MB array (grown KiB by pid: {grown})")
    return pid


def tab_memory(browser, pid, label):
    """The tab's private footprint (the budget's figure) and its resident memory beside it, in MB."""
    private, resident = process_memory_kb(pid)
    return {f"{label}: private memory footprint (MB)": round(private / 1024, 1),
            f"{label}: resident memory (MB)": round(resident / 1024, 1)}


def blank_page():
    """The same measures of a blank page's tab in the same browser: what Chromium's renderer holds
    before any page of ours."""
    browser = Browser(**PHONE)
    try:
        browser.open("about:blank")
        time.sleep(1)
        return tab_memory(browser, tab_renderer(browser), "blank page's tab")
    finally:
        browser.close()


def games(site, count):
    game = Game(site=site, seed=7)
    try:
        game.step(1500)
        game.ok("set tutorial 1")
        tab = tab_renderer(game.browser)
        out = tab_memory(game.browser, tab, "tab at start")
        out["WebAssembly memory at start (MB)"] = round(game.browser.evaluate("Module.HEAP8.length") / 2**20, 1)
        frames = game.browser.evaluate(TIMED_GAME % 2700)
        out.update({"game frames timed": len(frames), "heaviest game frame (ms)": round(max(frames), 2),
                    "99th percentile frame (ms)": round(percentile(frames, 99), 2),
                    "median frame (ms)": round(percentile(frames, 50), 2)})
        started = time.monotonic()
        for _ in range(count):
            for command in ("set modo 0", "goto game", "step 90000"):
                game.ok(command)
        out[f"{count} games (s)"] = round(time.monotonic() - started, 1)
        game.browser.call("Performance.enable")
        metrics = {m["name"]: m["value"] for m in game.browser.call("Performance.getMetrics")["metrics"]}
        out.update(tab_memory(game.browser, tab, f"tab after {count} games"))
        out["WebAssembly memory (MB)"] = round(game.browser.evaluate("Module.HEAP8.length") / 2**20, 1)
        out["JavaScript heap used (MB)"] = round(metrics.get("JSHeapUsedSize", 0) / 2**20, 1)
        return out
    finally:
        game.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web", "bin"))
    ap.add_argument("--games", type=int, default=100)
    args = ap.parse_args()
    version = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout.strip()
    results = {"chromium": version, "cores": os.cpu_count(), "device pixel ratio": PHONE["scale"]}
    results.update(first_screen(args.site))
    results.update(blank_page())
    results.update(games(args.site, args.games))
    print(json.dumps(results, indent=1))


if __name__ == "__main__":
    main()
