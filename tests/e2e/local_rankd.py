"""A real quobs-rankd on a free loopback port with its own database, for tests that need the
ranking service to answer."""

import os
import re
import sqlite3
import subprocess
import tempfile


class LocalRankd:
    def __init__(self, binary=None):
        self.binary = binary or os.environ["QUOBS_RANKD"]
        self._tmp = tempfile.TemporaryDirectory(prefix="quobs-rankd-")
        self.db = os.path.join(self._tmp.name, "rank.db")
        self.proc = subprocess.Popen([self.binary, "--listen", "127.0.0.1:0", "--db", self.db, "--quiet"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode()
        found = re.search(r"listening on [^:]+:(\d+)", line)
        if not found:
            self.close()
            raise RuntimeError(f"quobs-rankd did not start: {line!r}")
        self.url = f"http://127.0.0.1:{found.group(1)}"

    def game_args(self):
        """The options that point a game at this service."""
        return ["--service-url", self.url, "--listing-url", self.url]

    def device_names(self):
        """{device id: nickname} of every registered device."""
        with sqlite3.connect(self.db) as db:
            return dict(db.execute("SELECT device, name FROM devices"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=15)
        self.proc.stdout.close()
        self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
