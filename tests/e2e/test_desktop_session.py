"""The window build on a desktop without a session bus: the game must not leave a bus
daemon (or any other process of its own) behind once it has ended."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from xvfb import Xvfb


def processes_on_display(display):
    """Pids of processes whose environment names display, other than the X server."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
            with open(f"/proc/{pid}/comm") as f:
                comm = f.read().strip()
        except OSError:
            continue
        if f"DISPLAY={display}".encode() in env and comm != "Xvfb":
            found.append((int(pid), comm))
    return found


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed (tools/install_deps.sh installs it)")
class NoProcessOutlivesTheGame(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.display = self.xvfb.display
        self.docs = tempfile.TemporaryDirectory(prefix="quobs-desktop-")

    def tearDown(self):
        for pid, _ in processes_on_display(self.display):
            os.kill(pid, signal.SIGKILL)
        self.xvfb.stop()
        self.docs.cleanup()

    def test_no_session_bus_daemon_is_left_running(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("DBUS_") and k != "XDG_RUNTIME_DIR"}
        env.update(DISPLAY=self.display, SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=self.docs.name)
        log_path = os.path.join(self.docs.name, "game.log")
        with open(log_path, "wb") as log:
            game = subprocess.Popen([os.environ["QUOBS_BINARY"], "--documents", self.docs.name],
                                    env=env, stdout=subprocess.DEVNULL, stderr=log)
        try:
            time.sleep(3)
            self.assertIsNone(game.poll(), "the game ended by itself")
            game.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait(timeout=15), 0)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        time.sleep(0.5)
        self.assertEqual(processes_on_display(self.display), [])


if __name__ == "__main__":
    unittest.main()
