"""Drives `quobs --headless` (or, with window=True, `quobs --automation`: the real window on the
same virtual clock) through its automation interface: one command per line in, one JSON line
out. Each Game gets a fresh documents directory unless one is given.

Hermetic by default: a game not given a ranking address is pointed at a closed port (or, with
closed_port=False, chooses as a player's game does: its settings, else its own ranking), reads no
settings of the developer's and writes into a data directory of its own; when it ends, every request
it sent must have gone to a service this test process started."""

import json
import os
import subprocess
import tempfile

from driver_commands import Commands, GameError  # noqa: F401 (GameError is the drivers' error)
from rankd_server import closed_port_url, reached_elsewhere, service_args

# Environment that would point a game somewhere the test did not choose.
_FOREIGN = ("QUOBS_SERVICE_URL", "QUOBS_LISTING_URL")


# The first line of every AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer report.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def sanitizer_report(log):
    """The log from its first sanitizer report on, or "" when it holds none."""
    starts = [log.find(mark) for mark in SANITIZER_MARKS if mark in log]
    return log[min(starts):][:20000] if starts else ""


class Game(Commands):
    def __init__(self, binary=None, documents=None, seed=1, args=(), env=None, window=False, closed_port=True,
                 settings=None, extra_env=None):
        """closed_port: a game given no ranking address in args is pointed at a closed port; False leaves
        the choice to the game (its settings file and environment, else its own ranking, kept in this
        game's data directory). settings: the game's settings file, as a dict. extra_env: variables
        added to the game's hermetic environment (env, when given, is used as it is)."""
        self.binary = binary or os.environ["QUOBS_BINARY"]
        self._tmp = None
        if documents is None:
            self._tmp = tempfile.TemporaryDirectory(prefix="quobs-e2e-")
            documents = self._tmp.name
        self.documents = documents
        self._home = tempfile.TemporaryDirectory(prefix="quobs-e2e-home-")
        self.data_home = os.path.join(self._home.name, "data")
        self.config_home = os.path.join(self._home.name, "config")
        if settings is not None:
            os.makedirs(os.path.join(self.config_home, "quobs"))
            with open(os.path.join(self.config_home, "quobs", "settings.json"), "w") as f:
                json.dump(settings, f)
        env = self._hermetic(env)
        env.update(extra_env or {})
        args = list(args)
        if closed_port and "--service-url" not in args and "--listing-url" not in args:
            args += service_args(closed_port_url())
        self.stderr_path = os.path.join(tempfile.gettempdir(), f"quobs-e2e-{os.getpid()}-{id(self)}.log")
        self._stderr = open(self.stderr_path, "w+b")
        mode = "--automation" if window else "--headless"
        # seed=None starts the game as a player does, without --seed.
        seeded = [] if seed is None else ["--seed", str(seed)]
        cmd = [self.binary, mode, "--documents", documents, *seeded, *args]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self._stderr, env=env)

    def _hermetic(self, env):
        """The environment the game runs in: the given one as it is; otherwise this process's without
        ranking addresses, with a configuration and data directory of this game's own."""
        if env is not None:
            return env
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN}
        env["XDG_CONFIG_HOME"] = self.config_home
        env["XDG_DATA_HOME"] = self.data_home
        return env

    def stray_requests(self):
        """The addresses the game sent requests to that lie under no service this test process started."""
        return reached_elsewhere(r["url"] for r in self.ok("requests")["requests"])

    def send(self, line):
        """Sends one command and returns its decoded answer."""
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        out = self.proc.stdout.readline()
        if not out:
            raise GameError(f"no answer to {line!r}; log:\n{self.log()}")
        return json.loads(out)

    def log(self):
        self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def quit(self, timeout=10):
        """Sends `quit` and waits for the process; returns its exit code."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.flush()
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        code = self.proc.wait(timeout=timeout)
        self.proc.stdout.close()
        return code

    def close(self):
        """Ends the game with `quit` if it still runs, so that its shutdown is exercised too (a kill
        only if that fails), and raises GameError when the log holds a sanitizer report or the game
        sent a request to a service the test did not start."""
        stray = []
        if self.proc.poll() is None:
            try:
                stray = self.stray_requests()
            except (GameError, OSError, ValueError):
                pass  # a game that cannot answer any more is judged by its log below
            try:
                self.quit()
            except (OSError, ValueError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        report = sanitizer_report(self.log())
        for stream in (self.proc.stdin, self.proc.stdout):
            if stream and not stream.closed:
                try:
                    stream.close()
                except BrokenPipeError:
                    pass
        self._stderr.close()
        if os.path.exists(self.stderr_path):
            os.unlink(self.stderr_path)
        if self._tmp is not None:
            self._tmp.cleanup()
        self._home.cleanup()
        if report:
            raise GameError(f"sanitizer report (exit code {self.proc.returncode}):\n{report}")
        if stray:
            raise GameError(f"requests to services the test did not start: {stray}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
