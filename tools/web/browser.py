"""Drives Debian's headless Chromium over its DevTools protocol: loads a page, waits for a condition
in it, reads its console, takes a screenshot. A small client on python3-websocket."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


# A phone as the tests emulate it: its screen in CSS pixels, pixels per CSS pixel, and its browser's
# user agent (the game reads the model from it).
PHONE = {"width": 390, "height": 844, "scale": 3, "mobile": True}
PHONE_USER_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                    "Chrome/120.0.0.0 Mobile Safari/537.36")


class Browser:
    @classmethod
    def phone(cls):
        """A browser as a phone: PHONE's screen, touch events and a mobile user agent."""
        browser = cls(**PHONE)
        browser.emulate("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.emulate("Emulation.setUserAgentOverride", {"userAgent": PHONE_USER_AGENT, "platform": "Linux armv8l"})
        return browser

    def __init__(self, width=390, height=844, scale=1, mobile=False):
        self.profile = tempfile.mkdtemp(prefix="quobs-chromium-")
        # What every tab is set up with, in order (a new tab or a restarted browser too).
        self.emulation = [("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})]
        self.console = []
        # The protocol's events a caller asked to keep (watch()), in arrival order.
        self.watched = set()
        self.events = []
        self._launch()

    def _launch(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = f.readline().strip()
        self._attach(self._page_socket(self.port))

    def _attach(self, address):
        self.socket = websocket.create_connection(address, timeout=30)
        self.next_id = 0
        self.call("Runtime.enable")
        self.call("Page.enable")
        for method, params in self.emulation:
            self.call(method, params)

    def emulate(self, method, params):
        """An Emulation call for this tab and every later one."""
        self.emulation.append((method, params))
        self.call(method, params)

    def crash_and_restart(self):
        """Kills the browser outright, as a crash or a phone ending it would (no page is told), and
        starts it again on the same profile, with a blank tab."""
        timeout = self.socket.gettimeout()
        self.socket.close()
        self.process.kill()
        self.process.wait()
        self._launch()
        self.socket.settimeout(timeout)

    def reopen(self, url):
        """Closes the tab as a player does and opens url in a new tab of the same profile."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request, timeout=10) as r:
            target = json.load(r)
        self.call("Page.close")
        timeout = self.socket.gettimeout()
        self.socket.close()
        self._attach(target["webSocketDebuggerUrl"])
        self.socket.settimeout(timeout)
        self.open(url)

    def add_script(self, source):
        """Runs source in every document this tab loads from now on, before the page's own scripts;
        the identifier is for remove_script."""
        return self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"]

    def remove_script(self, identifier):
        self.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": identifier})

    def _page_socket(self, port):
        deadline = time.monotonic() + 10
        while True:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as r:
                    pages = [t for t in json.load(r) if t.get("type") == "page"]
                if pages:
                    return pages[0]["webSocketDebuggerUrl"]
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("no page in chromium")
            time.sleep(0.1)

    def call(self, method, params=None):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def watch(self, *methods):
        """Keeps the events of these methods in self.events from now on."""
        self.watched.update(methods)

    def wait_event(self, method, timeout):
        """The next kept event of method (watch() it first), None after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return None
            self.socket.settimeout(remaining)
            try:
                self._event(json.loads(self.socket.recv()))
            except websocket.WebSocketTimeoutException:
                return None
            finally:
                self.socket.settimeout(30)

    def _event(self, message):
        if message.get("method") in self.watched:
            self.events.append(message)
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            thrown = details.get("exception", {}).get("description", "")
            self.console.append("exception: " + details.get("text", "") + " " + thrown)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        return result.get("result", {}).get("value")

    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def wait_for(self, expression, timeout, await_promise=False):
        """True once expression (or the promise it makes) is true in the page, False after timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression, await_promise):
                return True
            time.sleep(0.1)
        return False

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        if getattr(self, "socket", None):
            self.socket.close()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
