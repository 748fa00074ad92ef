"""The installable page in headless Chromium, as a phone: its manifest and icons; the loading bar
filling with the bytes that arrive; the later package (music, badges, the Chinese face) fetched once
the game runs, after which a Chinese text the first screen drew without its face is drawn as on the
desktop; an offline reload from the service worker (the first screen draws, the ranking is never
answered from its cache) and a new build's worker replacing the old one's cache; and the plain
message of a browser without WebAssembly, its SIMD, or IndexedDB.

Usage: page.py SITE_DIR QUOBS_BINARY OUT_DIR (tools/web/test.sh runs it)."""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "web"))
sys.path.insert(0, here)
from browser import Browser  # noqa: E402
import finish_site  # noqa: E402
from page_server import start_page_server  # noqa: E402
from first_frame import CANVAS_DRAWN, MAX_MEAN_DIFFERENCE, differences_from, tap, HAT, AFTER_TAP_MS  # noqa: E402

WORKER = os.path.join(here, "..", "..", "web", "service_worker.js")
TIMEOUT_S = 60
# Slow enough that the first package takes a second or so to arrive, so the bar is seen filling.
THROTTLE_BYTES_PER_S = 3_000_000
PHONE = dict(width=390, height=844, scale=3, mobile=True)

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)
    return ok


class Server:
    """serve.py on the site, on a free port first and the same port when started again (the same
    origin, so the same service worker)."""

    def __init__(self, site):
        self.site, self.port, self.process = site, 0, None

    def start(self):
        self.process, address = start_page_server(self.site, self.port)
        self.port = int(address.rsplit(":", 1)[1].strip("/"))
        return address

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.process = None


def desktop_shot(binary, path, env, tap_at=None):
    with tempfile.TemporaryDirectory(prefix="quobs-web-test-") as docs:
        touch = f"tap {tap_at[0]} {tap_at[1]}\nstep {AFTER_TAP_MS}\n" if tap_at else ""
        subprocess.run([binary, "--headless", "--documents", docs, "--seed", "1"],
                       input=f"step 2000\n{touch}shot {path}\nquit\n", text=True, env={**os.environ, **env},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)


def manifest_and_icons(browser):
    manifest = browser.call("Page.getAppManifest")
    check(not manifest.get("errors"), f"the manifest parses without errors ({manifest.get('errors')})")
    facts = browser.evaluate("""fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())
      .then(m => Promise.all(m.icons.map(i => new Promise(done => {
        const img = new Image();
        img.onload = () => done([i.sizes, i.purpose, img.naturalWidth + 'x' + img.naturalHeight]);
        img.onerror = () => done([i.sizes, i.purpose, 'missing']);
        img.src = new URL(i.src, document.querySelector('link[rel=manifest]').href);
      }))).then(icons => ({m, icons,
        theme: document.querySelector('meta[name=theme-color]').content,
        apple: new Promise(done => { const img = new Image(); img.onload = () => done(img.naturalWidth);
                                     img.onerror = () => done(0);
                                     img.src = document.querySelector('link[rel=apple-touch-icon]').href; })})))
      .then(f => f.apple.then(apple => ({...f, apple})))""", await_promise=True)
    m = facts["m"]
    check(m["display"] == "standalone" and m["orientation"] == "portrait" and m["name"] and m["short_name"],
          f"standalone, portrait, named ({m['display']}, {m['orientation']}, {m['name']}, {m['short_name']})")
    check(m["theme_color"] == facts["theme"], f"the manifest's theme colour is the page's ({m['theme_color']})")
    check(all(size == drawn for size, _, drawn in facts["icons"]), f"every icon is of its stated size {facts['icons']}")
    check({"192x192", "512x512"} <= {size for size, _, _ in facts["icons"]}
          and any(purpose == "maskable" for _, purpose, _ in facts["icons"]),
          "icons of 192 and 512 and a maskable one")
    check(facts["apple"] == 180, f"the apple-touch-icon is 180 wide ({facts['apple']})")


def loading_bar(browser, address):
    """Loads the page on a throttled network; the bar's fraction as it was seen, every 20 ms."""
    browser.call("Network.enable")
    browser.call("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "uploadThroughput": -1,
                                                      "downloadThroughput": THROTTLE_BYTES_PER_S})
    browser.open(address)
    seen = []
    deadline = time.monotonic() + TIMEOUT_S
    while time.monotonic() < deadline:
        state = browser.evaluate("(() => { const l = document.getElementById('loading');"
                                 " return l ? [l.hidden, +(l.dataset.fraction || 0)] : null; })()")
        if state:
            hidden, fraction = state
            if hidden:
                break
            seen.append(fraction)
        time.sleep(0.02)
    browser.call("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "uploadThroughput": -1,
                                                      "downloadThroughput": -1})
    between = sorted({round(f, 3) for f in seen if 0 < f < 1})
    check(all(a <= b for a, b in zip(seen, seen[1:])), "the bar never goes back")
    check(len(between) >= 3, f"the bar is seen part full on the way ({len(between)} values between 0 and 1)")
    check(bool(seen) and seen[-1] > 0.9, f"the bar is full or nearly when the game starts ({seen[-1:] or 'none'})")


def offline_start(browser, server, site, address):
    ready = browser.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller !== null"
                             " && document.documentElement.dataset.laterFiles === 'arrived'", TIMEOUT_S)
    check(ready, "the page is controlled by its service worker and the later package has arrived")
    server.stop()
    browser.open(address)
    drawn = browser.wait_for(CANVAS_DRAWN + " > 0.5", TIMEOUT_S)
    check(drawn, "with the server stopped, a reload draws the first screen")
    later = browser.wait_for("document.documentElement.dataset.laterFiles === 'arrived'", TIMEOUT_S)
    check(later, "and the later package comes from the worker's cache too")
    ranking = browser.evaluate("fetch('/ranking/list?mode=0').then(() => 'answered', () => 'failed')",
                               await_promise=True)
    check(ranking == "failed", f"a ranking request fails as with no network ({ranking})")

    # A new build: its worker keeps the new files in a cache of its own and deletes the old one.
    old = browser.evaluate("caches.keys()", await_promise=True)
    with open(os.path.join(site, "index.html"), "a") as f:
        f.write("<!-- another build -->\n")
    for suffix in (".gz", ".br"):
        os.remove(os.path.join(site, "index.html" + suffix))
    build = finish_site.write_lists(site, WORKER)
    server.start()
    browser.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())", await_promise=True)
    replaced = browser.wait_for(f"caches.keys().then(k => k.length === 1 && k[0] === 'quobs-{build['version']}')",
                                TIMEOUT_S, await_promise=True)
    now = browser.evaluate("caches.keys()", await_promise=True)
    check(replaced and old != now, f"a new build's worker replaces the cache {old} with {now}")


# The first run's panel and its button after the tap, in content units (x, y, w, h), compared on a
# grid fine enough for its text (4 content units a cell) rather than the whole screen's coarse one.
PANEL = (50, 220, 220, 165)
# Drawn as on the desktop, the panel is some 5 away on that grid (the desktop's 2x shot against the
# phone's 3.66x canvas); without its text, 12 or more.
PANEL_MAX_DIFFERENCE = 8
PANEL_DIFFERENCE = """new Promise(done => {
  const img = new Image();
  img.onload = () => {
    const [x, y, w, h] = %s, gw = w / 4, gh = h / 4;
    const grid = src => { const W = src.width, H = src.height, g = document.createElement('canvas');
                          g.width = gw; g.height = gh; const c = g.getContext('2d');
                          c.drawImage(src, x * W / 320, y * H / 568, w * W / 320, h * H / 568, 0, 0, gw, gh);
                          return c.getImageData(0, 0, gw, gh).data; };
    const a = grid(document.getElementById('canvas')), b = grid(img);
    let sum = 0, n = 0;
    for (let i = 0; i < a.length; i += 4) for (let k = 0; k < 3; k++) { sum += Math.abs(a[i + k] - b[i + k]); n++; }
    done(sum / n);
  };
  img.src = 'data:image/png;base64,%s';
})"""


def panel_difference(browser, path):
    with open(path, "rb") as f:
        encoded = base64.b64encode(f.read()).decode()
    return browser.evaluate(PANEL_DIFFERENCE % (list(PANEL), encoded), await_promise=True)


def later_package(binary, address, out):
    """A Chinese first run: the text after the first tap needs the Chinese face, which comes in the
    later package; held back, the text is not drawn as on the desktop; let through, it is."""
    desktop = os.path.join(out, "desktop-zh-after-tap.png")
    desktop_shot(binary, desktop, {"LANGUAGE": "zh", "LANG": "zh_CN.UTF-8"}, tap_at=HAT)
    hats = os.path.join(out, "desktop-zh-hats.png")
    desktop_shot(binary, hats, {"LANGUAGE": "zh", "LANG": "zh_CN.UTF-8"})
    browser = Browser(**PHONE)
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": CHINESE})
        browser.watch("Fetch.requestPaused")
        browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*quobs-later.data*"}]})
        browser.open(address)
        held = browser.wait_event("Fetch.requestPaused", TIMEOUT_S)
        if not check(held is not None, "the later package is asked for once the game runs"):
            return
        deadline = time.monotonic() + TIMEOUT_S
        while differences_from(browser, [hats])[0] > MAX_MEAN_DIFFERENCE and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(2)
        tap(browser, *HAT)
        time.sleep(AFTER_TAP_MS / 1000 + 0.5)
        without = panel_difference(browser, desktop)
        browser.screenshot(os.path.join(out, "browser-zh-before-the-face.png"))
        browser.call("Fetch.continueRequest", {"requestId": held["params"]["requestId"]})
        arrived = browser.wait_for("document.documentElement.dataset.laterFiles === 'arrived'", TIMEOUT_S)
        check(arrived, "the page tells the game the later package has arrived")
        time.sleep(0.5)
        drawn = panel_difference(browser, desktop)
        browser.screenshot(os.path.join(out, "browser-zh-with-the-face.png"))
        check(drawn <= PANEL_MAX_DIFFERENCE and drawn < without / 2,
              f"the Chinese text is drawn once its face arrives: {drawn:.1f}/255 from the desktop's shot, "
              f"{without:.1f} before")
    finally:
        browser.close()


# A browser whose preferred language is Chinese.
CHINESE = """Object.defineProperty(navigator, 'languages', {get: () => ['zh-CN']});
Object.defineProperty(navigator, 'language', {get: () => 'zh-CN'});"""


def missing_features(address):
    # A WebAssembly of before SIMD: its validator knows no SIMD instruction (prefix 0xfd).
    no_simd = ("(() => { const validate = WebAssembly.validate;"
               " WebAssembly.validate = bytes => !new Uint8Array(bytes).includes(0xfd) && validate(bytes); })()")
    cases = [("delete window.WebAssembly", "WebAssembly"), (no_simd, "SIMD"),
             ("Object.defineProperty(window, 'indexedDB', {value: undefined})", "IndexedDB")]
    for script, word in cases:
        browser = Browser(**PHONE)
        try:
            browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": script})
            browser.open(address)
            said = browser.wait_for(f"document.getElementById('status').textContent.includes('{word}')", TIMEOUT_S)
            time.sleep(0.5)
            started = browser.evaluate("typeof Module === 'object' && !!Module.calledRun"
                                       " || !!document.querySelector('script[src=\"quobs.js\"]')")
            shown = browser.evaluate("getComputedStyle(document.getElementById('status')).display !== 'none'"
                                     " && !document.getElementById('loading').hidden")
            check(said and shown and not started, f"without {word}: a plain message, and the game is not loaded")
        finally:
            browser.close()


def main():
    built, binary, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quobs-web-site-") as scratch:
        site = os.path.join(scratch, "site")
        shutil.copytree(built, site)
        server = Server(site)
        address = server.start()
        try:
            missing_features(address)
            later_package(binary, address, out)
            browser = Browser(**PHONE)
            try:
                loading_bar(browser, address)
                check(browser.wait_for(CANVAS_DRAWN + " > 0.5", TIMEOUT_S), "the first screen draws")
                manifest_and_icons(browser)
                offline_start(browser, server, site, address)
            finally:
                browser.close()
        finally:
            server.stop()
    print("FAIL" if failures else "PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
