"""Drives the browser build as quobs_driver.Game drives `quobs --headless`: the same commands and
answers, on the same virtual clock, in Debian's headless Chromium emulating a phone (390 x 844 CSS
pixels at DPR 3, touch events, a mobile user agent). The page is served from the built site
(QUOBS_WEB_SITE, else build-web/bin) on a free loopback port, or taken from a server the test
started (page=URL), and loaded with ?automation=1; each command is a call of the page's
window.quobsAutomation.

An end-to-end script runs in the browser by taking Game from here instead of quobs_driver. What
differs: the game's files live in the page (documents, settings and env are not the host's);
`shot FILE` writes the browser's screenshot of the canvas (at the phone's pixels, not the game's
pixel size); log() is the page's console. Beyond the desktop driver's methods: touch() (a real
finger through DevTools, delivered at the next step), screenshot() and reload() (the same page
loaded again in the same browser profile, so what the page stored survives).

Hermetic as the desktop driver: a game given no ranking address is pointed at a closed port, and
close() fails when the game sent a request to a service this test process did not start."""

import base64
import json
import os
import sys
import time
import urllib.parse

from driver_commands import Commands, GameError  # noqa: F401 (GameError is the drivers' error)
from rankd_server import STARTED, closed_port_url, reached_elsewhere, service_args

_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(_ROOT, "tools", "web"))
from browser import Browser  # noqa: E402
from page_server import start_page_server  # noqa: E402

# The game's content area in content units (its 640 x 1136 pixel size at scale 2).
CONTENT = (320, 568)
# From navigation to the automation entry's being defined: the page's files arrive, the program
# compiles and the game starts up.
READY_TIMEOUT_S = 90
# One command's answer; a long `step` runs every frame it covers before answering.
ANSWER_TIMEOUT_S = 300


def default_site():
    return os.environ.get("QUOBS_WEB_SITE") or os.path.join(_ROOT, "build-web", "bin")


class Game(Commands):
    def __init__(self, site=None, seed=1, args=(), closed_port=True, page=None, scripts=()):
        """site: the built page's directory, served on a free loopback port. page: instead, the
        address of the page as another server serves it (`quobs-rankd --web-root`, say); its origin
        counts as a service the test started. seed=None starts as a player's page does, without
        --seed. closed_port: as quobs_driver.Game (False leaves the choice to the page). scripts:
        run in the page before its own (Browser.add_script)."""
        args = list(args)
        if closed_port and "--service-url" not in args and "--listing-url" not in args:
            args += service_args(closed_port_url())
        if seed is not None:
            args = ["--seed", str(seed), *args]
        self.args = args
        self.server = None
        self.browser = None
        self._quit = False
        self._stray = []
        if page is None:
            site = site or default_site()
            if not os.path.exists(os.path.join(site, "quobs.wasm")):
                raise GameError(f"no browser build in {site} (tools/web/build.sh makes one)")
            self.server, page = start_page_server(site)
        try:
            if not page:
                raise GameError("the page server did not start")
            parts = urllib.parse.urlsplit(page)
            self.page = urllib.parse.urlunsplit((parts.scheme, parts.netloc, parts.path or "/", "", ""))
            self.origin = f"{parts.scheme}://{parts.netloc}"
            STARTED.add(self.origin)
            self.browser = Browser.phone()
            self.browser.socket.settimeout(ANSWER_TIMEOUT_S)
            for source in scripts:
                self.browser.add_script(source)
            self._load()
        except BaseException:
            self._stop()
            raise

    def url(self):
        query = urllib.parse.urlencode([("automation", "1")] + [("arg", a) for a in self.args])
        return f"{self.page}?{query}"

    def _load(self):
        # Until the new page runs, the old one must not pass for it.
        self.browser.evaluate("delete window.quobsAutomation")
        self.browser.open(self.url())
        self._quit = False
        # The program runs from start-up to serving commands in one go, so once it has been called
        # without the entry defined, it ended (a bad option, a failed start) or aborted.
        state = "typeof window.quobsAutomation === 'function' ? 'ready' : window.Module && Module.calledRun ? 'ended' : ''"
        deadline = time.monotonic() + READY_TIMEOUT_S
        while (now := self.browser.evaluate(state)) != "ready":
            if now == "ended" or time.monotonic() > deadline:
                raise GameError(f"the page did not start the game; console:\n{self.log()}")
            time.sleep(0.1)
        # The files the page fetches once the game runs (music, badges, the Chinese face), in place
        # before the first command, as a desktop's all are.
        if not self.browser.wait_for("document.documentElement.dataset.laterFiles === 'arrived'",
                                     max(0, deadline - time.monotonic())):
            raise GameError(f"the page's later files never arrived; console:\n{self.log()}")

    def reload(self, fresh_save=False):
        """Loads the page again in the same browser (its storage kept, the save in IndexedDB with it,
        unless fresh_save: then as a new player's) and waits for the game; the requests the game sent
        before are kept for close()'s check."""
        if not self._quit and self.browser.evaluate("typeof window.quobsAutomation === 'function'"):
            self._stray += self.stray_requests()
        if fresh_save:
            self.browser.open("about:blank")
            self.browser.call("Storage.clearDataForOrigin", {"origin": self.origin, "storageTypes": "indexeddb"})
        self._load()

    def send(self, line):
        """Sends one command and returns its decoded answer."""
        if line.split(" ", 1)[0] == "shot":
            path = line.split(" ", 1)[1] if " " in line else ""
            if not path:
                return {"error": "shot expects FILE"}
            # The page's frame is current after every answer: what the browser shows is it.
            self.screenshot(path)
            return {"ok": True}
        if line.strip() == "quit" and not self._quit:
            # What the game sent is asked while it still answers, for close()'s check.
            self._stray += self.stray_requests()
            self._quit = True
        result = self.browser.call("Runtime.evaluate", {"expression": f"window.quobsAutomation({json.dumps(line)})",
                                                        "returnByValue": True})
        if "exceptionDetails" in result:
            raise GameError(f"{line!r} threw in the page: {result['exceptionDetails'].get('text')}; console:\n{self.log()}")
        answer = result.get("result", {}).get("value")
        if answer is None:
            raise GameError(f"no answer to {line!r}; console:\n{self.log()}")
        return json.loads(answer)

    def touch(self, x, y):
        """A finger down and up at content point (x, y) through the browser's touch events, on the
        canvas as the page shows it; the game takes it at the next step."""
        point = self.browser.evaluate(f"""(() => {{
          const r = document.getElementById('canvas').getBoundingClientRect();
          const s = Math.min(r.width / {CONTENT[0]}, r.height / {CONTENT[1]});
          return {{x: r.left + (r.width - s * {CONTENT[0]}) / 2 + {x} * s,
                   y: r.top + (r.height - s * {CONTENT[1]}) / 2 + {y} * s}};
        }})()""")
        self.browser.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, path):
        """The browser's screenshot of the canvas, at the phone's pixels, as a PNG."""
        # Whole device pixels of the canvas: a box of fractional CSS pixels would take in a sliver of
        # the page around it.
        rect = self.browser.evaluate("""(() => {
          const r = document.getElementById('canvas').getBoundingClientRect(), d = devicePixelRatio;
          const inward = (from, size) => [Math.ceil(from * d) / d, (Math.floor((from + size) * d) - Math.ceil(from * d)) / d];
          const [x, width] = inward(r.left, r.width), [y, height] = inward(r.top, r.height);
          return {x, y, width, height, scale: 1};
        })()""")
        data = self.browser.call("Page.captureScreenshot", {"format": "png", "clip": rect})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def stray_requests(self):
        """The addresses the game sent requests to that lie under no service this test process started."""
        return reached_elsewhere(r["url"] for r in self.ok("requests")["requests"])

    def log(self):
        """The page's console so far."""
        return "\n".join(self.browser.console) if self.browser else ""

    def quit(self):
        """Sends `quit`; the page keeps the stopped game until close()."""
        if not self._quit:
            self.send("quit")
        return 0

    def _stop(self):
        if self.browser:
            self.browser.close()
            self.browser = None
        if self.server:
            if self.server.poll() is None:
                self.server.terminate()
                self.server.wait(10)
            self.server.stdout.close()
            self.server = None

    def close(self):
        """Ends the game with `quit`, then the browser and the page's server; raises GameError when
        the page threw an exception nothing caught (the browser's counterpart of a sanitizer report)
        or the game sent a request to a service the test did not start."""
        thrown = []
        try:
            if self.browser:
                self.quit()
                thrown = [line for line in self.browser.console if line.startswith("exception: ")]
        finally:
            self._stop()
        if thrown:
            raise GameError("the page threw:\n" + "\n".join(thrown))
        if self._stray:
            raise GameError(f"requests to services the test did not start: {self._stray}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
