"""A real local quobs-rankd for end-to-end tests: started on a free loopback port with a fresh
database, stopped with SIGTERM."""

import json
import os
import re
import signal
import socket
import sqlite3
import subprocess
import tempfile
import urllib.parse
import urllib.request

# The addresses of every service this test process started or holds: the only ones a game may reach.
STARTED = set()


class Rankd:
    def __init__(self, binary=None, args=()):
        """args: more flags (--web-root, --allow-origin)."""
        self.binary = binary or os.environ["QUOBS_RANKD"]
        self._tmp = tempfile.TemporaryDirectory(prefix="quobs-rankd-e2e-")
        self.db = os.path.join(self._tmp.name, "rank.db")
        cmd = [self.binary, "--listen", "127.0.0.1:0", "--db", self.db, "--quiet", *args]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode()
        match = re.search(r"listening on ([\d.]+):(\d+)", line)
        if not match:
            self.stop()
            raise RuntimeError(f"quobs-rankd did not start: {line!r}")
        self.url = f"http://{match.group(1)}:{match.group(2)}"
        STARTED.add(self.url)

    def top_ten(self, mode, device_id):
        """The listing of mode ("time" or "move") as the service answers it to device_id."""
        with urllib.request.urlopen(f"{self.url}/quobs/records/{mode}/json/10/{device_id}", timeout=5) as answer:
            return json.loads(answer.read())

    def device_names(self):
        """{device id: nickname} of every registered device."""
        with sqlite3.connect(self.db) as db:
            return dict(db.execute("SELECT device, name FROM devices"))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=15)
        self.proc.stdout.close()
        self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def service_args(url):
    """The options that point a game at the service at url."""
    return ["--service-url", url, "--listing-url", url]


_closed = None


def closed_port_url():
    """The address of a loopback port that nothing listens on: bound by this process for its whole life
    and never listened on, so connecting is refused and no other program can take the port meanwhile."""
    global _closed
    if _closed is None:
        _closed = socket.socket()
        _closed.bind(("127.0.0.1", 0))
        STARTED.add(f"http://127.0.0.1:{_closed.getsockname()[1]}")
    return f"http://127.0.0.1:{_closed.getsockname()[1]}"


# The game's own ranking, answered in the game's process.
EMBEDDED = "embedded://ranking"


def reached_elsewhere(urls):
    """The addresses among urls that lie under no service this process started (nor the game's own)."""
    def origin(url):
        parts = urllib.parse.urlsplit(url)
        return f"{parts.scheme}://{parts.netloc}"
    return [url for url in urls if origin(url) not in STARTED and origin(url) != EMBEDDED]
