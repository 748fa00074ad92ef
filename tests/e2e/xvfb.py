"""An X server of a test's own: Xvfb on a display number of its own, waited for until it takes
connections, and ended with the test."""

import os
import subprocess
import time


class Xvfb:
    def __init__(self, first_display, width=1280, height=1024):
        self.display = f":{first_display + os.getpid() % 500}"
        self.process = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.display[1:]}"):
            if time.time() > deadline or self.process.poll() is not None:
                self.stop()
                raise RuntimeError(f"Xvfb did not start on {self.display}")
            time.sleep(0.05)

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
