"""An X server of a test's own: Xvfb on a display number of its own, waited for until it takes
connections, and ended with the test."""

import os
import select
import subprocess


class Xvfb:
    def __init__(self, width=1280, height=1024):
        # Display numbers spread by process id, each tried in turn: a server that finds its display
        # locked by another (another test started at the same moment) exits, and the next is tried.
        self._number_pipe = None
        first = 100 + os.getpid() % 800
        for number in range(first, first + 50):
            if self._start(number, width, height):
                self.display = f":{number}"
                return
        raise RuntimeError(f"Xvfb did not start on any display from :{first}")

    def _start(self, number, width, height):
        """Starts Xvfb on :number; True once it takes connections (it writes its number then)."""
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        # The read end stays open while the server runs: it writes its number again at every reset
        # (when its last client leaves) and ends itself if nobody can take it.
        self._number_pipe = read_end
        ready, _, _ = select.select([read_end], [], [], 10)
        written = os.read(read_end, 16).decode().strip() if ready else ""
        if written == str(number):
            return True
        self.stop()
        return False

    def game_env(self, config_home, **extra):
        """The environment of a game in a window on this server: none of the caller's session bus,
        no sound device, a config directory of its own; extra variables on top."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("DBUS_")}
        env.update(DISPLAY=self.display, SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=config_home, **extra)
        return env

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        if self._number_pipe is not None:
            os.close(self._number_pipe)
            self._number_pipe = None
