"""The browser build's first frame and first touch: the page served on loopback and loaded in
headless Chromium as a phone (390 x 844 CSS pixels at DPR 3, touch, mobile), draws the game's first
screen, close to the desktop's headless shot of the same scene; a finger on the first run's hat then
brings the screen the desktop shows after a tap there.

Usage: first_frame.py SITE_DIR QUOBS_BINARY OUT_DIR (tools/web/test.sh runs it)."""
import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web"))
from browser import Browser  # noqa: E402
from page_server import start_page_server  # noqa: E402

# Mean difference per channel (0-255) between the canvas and the nearer of the desktop's shots of
# the first screens (the loading spinner at 300 ms, the hats at 2 s: which one the canvas shows
# depends on how fast the page loads), both brought down to a 36 x 64 grid. The same screen is
# within 1-2 (a spinner's dots move), the other first screen some 9 away; a canvas drawn in a
# corner or not at all, over 50.
MAX_MEAN_DIFFERENCE = 5
DESKTOP_TIMES_MS = (300, 2000)
FIRST_FRAME_TIMEOUT_S = 90

# The canvas's share of pixels that are not black, and its mean difference from an image, in JS.
CANVAS_DRAWN = """(() => {
  const c = document.getElementById('canvas');
  if (!c || !c.width || !window.Module || !Module.calledRun) return 0;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  for (let i = 0; i < d.length; i += 4 * 97) if (d[i] + d[i + 1] + d[i + 2] > 30) lit++;
  return lit / (d.length / (4 * 97));
})()"""

DIFFERENCE = """new Promise(done => {
  const img = new Image();
  img.onload = () => {
    const w = 36, h = 64;
    const grid = src => { const g = document.createElement('canvas'); g.width = w; g.height = h;
                          const x = g.getContext('2d'); x.drawImage(src, 0, 0, w, h);
                          return x.getImageData(0, 0, w, h).data; };
    const a = grid(document.getElementById('canvas')), b = grid(img);
    let sum = 0, n = 0;
    for (let i = 0; i < a.length; i += 4) for (let k = 0; k < 3; k++) { sum += Math.abs(a[i + k] - b[i + k]); n++; }
    done(sum / n);
  };
  img.src = 'data:image/png;base64,%s';
})"""


# The first run's left hat (`tuto piece 3 3 red`), in content units (the content is 320 x 568), and
# how long after the tap the screen is compared (its panel has come in).
CONTENT = (320, 568)
HAT = (140, 256)
AFTER_TAP_MS = 1500


def desktop_shot(binary, ms, path, tap=None):
    with tempfile.TemporaryDirectory(prefix="quobs-web-test-") as docs:
        touch = f"tap {tap[0]} {tap[1]}\nstep {AFTER_TAP_MS}\n" if tap else ""
        commands = f"step {ms}\n{touch}shot {path}\nquit\n"
        subprocess.run([binary, "--headless", "--documents", docs, "--seed", "1"], input=commands,
                       text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)


def differences_from(browser, paths):
    out = []
    for path in paths:
        with open(path, "rb") as f:
            encoded = base64.b64encode(f.read()).decode()
        result = browser.call("Runtime.evaluate", {"expression": DIFFERENCE % encoded, "awaitPromise": True,
                                                   "returnByValue": True})
        out.append(result["result"]["value"])
    return out


def tap(browser, x, y):
    """A finger down and up at content point (x, y), placed on the canvas as the page shows it."""
    box = browser.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()")
    point = {"x": box[0] + x * box[2] / CONTENT[0], "y": box[1] + y * box[3] / CONTENT[1]}
    browser.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def main():
    site, binary, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    server, address = start_page_server(site)
    browser = None
    try:
        desktop = [os.path.join(out, f"desktop-{ms}ms.png") for ms in DESKTOP_TIMES_MS]
        for ms, path in zip(DESKTOP_TIMES_MS, desktop):
            desktop_shot(binary, ms, path)
        browser = Browser(width=390, height=844, scale=3, mobile=True)
        started = time.monotonic()
        browser.open(address)
        drawn = browser.wait_for(CANVAS_DRAWN + " > 0.5", FIRST_FRAME_TIMEOUT_S)
        seconds = time.monotonic() - started
        if not drawn:
            browser.screenshot(os.path.join(out, "browser-first-screen.png"))
            print("FAIL: no frame drawn on the canvas within", FIRST_FRAME_TIMEOUT_S, "s; page console:")
            print("\n".join(browser.console[-20:]))
            return 1
        # Compared at once, before the screen moves on; the screenshot is for a person to look at.
        differences = differences_from(browser, desktop)
        difference = min(differences)
        size = browser.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
        browser.screenshot(os.path.join(out, "browser-first-screen.png"))
        print(f"first frame drawn {seconds:.1f} s after navigation (loopback, cold browser profile); "
              f"canvas {size[0]} x {size[1]} px; mean difference from the desktop shots "
              f"{', '.join(f'{d:.1f}' for d in differences)}/255; "
              f"screenshots in {out}")
        if difference > MAX_MEAN_DIFFERENCE:
            print(f"FAIL: the canvas is {difference:.1f} from the nearer desktop shot (at most {MAX_MEAN_DIFFERENCE})")
            return 1

        # The hats' screen, then a finger on the left hat.
        hats = desktop[-1]
        tapped = os.path.join(out, "desktop-after-tap.png")
        desktop_shot(binary, DESKTOP_TIMES_MS[-1], tapped, tap=HAT)
        deadline = time.monotonic() + FIRST_FRAME_TIMEOUT_S
        while differences_from(browser, [hats])[0] > MAX_MEAN_DIFFERENCE:
            if time.monotonic() > deadline:
                print("FAIL: the first run's hats never showed")
                return 1
            time.sleep(0.2)
        # The hats take taps once they have come in, as on the desktop at that time.
        time.sleep(DESKTOP_TIMES_MS[-1] / 1000)
        tap(browser, *HAT)
        time.sleep(AFTER_TAP_MS / 1000 + 0.5)
        after = differences_from(browser, [tapped, hats])
        browser.screenshot(os.path.join(out, "browser-after-tap.png"))
        print(f"after a tap on the hat: {after[0]:.1f}/255 from the desktop's shot after the same tap, "
              f"{after[1]:.1f} from the hats")
        # Nearer the tapped screen than the untouched one too: the panel is a small part of the frame.
        if after[0] > MAX_MEAN_DIFFERENCE or after[0] >= after[1]:
            print(f"FAIL: the screen after the tap is {after[0]:.1f} from the desktop's (at most {MAX_MEAN_DIFFERENCE}, "
                  f"and nearer than the untouched hats' {after[1]:.1f})")
            return 1
        print("PASS")
        return 0
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
