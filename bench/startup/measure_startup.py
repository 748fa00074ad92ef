#!/usr/bin/env python3
"""Start-up time and resident memory of the real game, measured from outside the process.

Each run spawns `quobs` with QUOBS_TRACE_STARTUP=1 and reads the milestones it prints on stderr
("startup-trace NAME ms=... mono=... rss_kb=..."). Times are taken from this launcher's own clock
(CLOCK_MONOTONIC, read just before the spawn) to the milestone's `mono`, so they include fork, exec
and dynamic loading. Memory is read by this launcher from /proc/PID/status (VmRSS, VmHWM).

Window runs need an X display: --display :N uses a running one, otherwise an Xvfb of its own is
started (and stopped) on a free display number. Headless runs drive the automation protocol on
stdin with a virtual clock.

Figures, median of --runs runs:
  window  first window   launcher spawn -> window created (its renderer ready)
          first present  the first frame shown in it
          splash         the first frame of the splash (and "draw": how long it took to draw and show,
                         which includes decoding what it shows for the first time)
          loading frame  the first frame with scene `loading` (fresh documents dir, which stays there)
          menu frame     the first frame of `mainmenu` (prepared documents dir, see below)
          peak RSS at loading, VmHWM when that frame shows
          menu RSS       VmRSS (and VmHWM) --menu-seconds after the main menu's first frame
                         (a documents dir prepared once with `set tutorial 1`)
  headless the same memory figures after `step 1100` and `step 1100` + menu seconds.
"""

import argparse
import contextlib
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from hermetic_env import isolate_games  # noqa: E402

TRACE = "startup-trace "


def now_ms():
    return time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0


def proc_status(pid):
    out = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile"):
                    out[key] = int(value.split()[0])
    except OSError:
        pass
    return out


def parse_trace(line):
    """('name', {'ms': .., 'mono': .., 'rss_kb': ..}) for a trace line, else None."""
    if not line.startswith(TRACE):
        return None
    parts = line[len(TRACE):].split()
    values = {}
    for part in parts[1:]:
        key, _, value = part.partition("=")
        values[key] = float(value)
    return parts[0], values


class Game:
    """One quobs process with its trace read as it arrives."""

    def __init__(self, quobs, args, env, stdin=False):
        self.log = []
        self.marks = {}
        self.spawned = now_ms()
        self.proc = subprocess.Popen([quobs] + args, env=env, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     stdout=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.status_at = {}

    def _read_stderr(self, timeout):
        ready, _, _ = select.select([self.proc.stderr], [], [], timeout)
        if not ready:
            return False
        line = self.proc.stderr.readline()
        if not line:
            raise RuntimeError("quobs ended early:\n" + "".join(self.log[-20:]))
        self.log.append(line)
        mark = parse_trace(line)
        if mark:
            self.marks[mark[0]] = mark[1]
            # Memory read at once, while the frame that was marked is on screen.
            self.status_at[mark[0]] = proc_status(self.proc.pid)
        return True

    def wait_mark(self, name, timeout=20.0):
        end = time.monotonic() + timeout
        while name not in self.marks:
            left = end - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no '{name}' within {timeout} s:\n" + "".join(self.log[-20:]))
            self._read_stderr(left)
        return self.marks[name]

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._read_stderr(max(0.0, end - time.monotonic()))

    def command(self, line, timeout=60.0):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        end = time.monotonic() + timeout
        while True:
            ready, _, _ = select.select([self.proc.stdout, self.proc.stderr], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                raise RuntimeError(f"no answer to '{line}'")
            if self.proc.stderr in ready:
                self._read_stderr(0)
            if self.proc.stdout in ready:
                answer = self.proc.stdout.readline()
                if not answer:
                    raise RuntimeError(f"quobs ended on '{line}':\n" + "".join(self.log[-20:]))
                return json.loads(answer)

    def since_spawn(self, name):
        return self.marks[name]["mono"] - self.spawned

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def prepare_documents(quobs, env):
    """A documents directory whose player has passed the first-run tutorial, so start-up reaches the menu."""
    docs = tempfile.mkdtemp(prefix="quobs_startup_docs_")
    game = Game(quobs, ["--headless", "--documents", docs], env, stdin=True)
    try:
        game.command("set tutorial 1")
        game.command("step 1200")
        scene = game.command("scene")
        if scene.get("scene") != "mainmenu":
            raise RuntimeError(f"prepared documents did not reach the main menu: {scene}")
        game.command("quit")
        game.proc.wait(timeout=10)
    finally:
        game.stop()
    return docs


@contextlib.contextmanager
def fresh_game(quobs, args, env, **kwargs):
    """A game on a new, empty documents directory, stopped and cleaned up afterwards."""
    fresh = tempfile.mkdtemp(prefix="quobs_startup_fresh_")
    game = None
    try:
        game = Game(quobs, [*args, "--documents", fresh], env, **kwargs)
        yield game
    finally:
        if game is not None:
            game.stop()
        shutil.rmtree(fresh, ignore_errors=True)


def window_run(quobs, env, menu_docs, menu_seconds):
    out = {}
    with fresh_game(quobs, [], env) as game:
        game.wait_mark("present-loading")
        out["first window ms"] = game.since_spawn("window-open")
        out["first present ms"] = game.since_spawn("first-present")
        out["splash frame ms"] = game.since_spawn("present-none")
        out["splash draw ms"] = game.marks["present-none"].get("frame_ms", 0)
        out["loading frame ms"] = game.since_spawn("present-loading")
        out["loading draw ms"] = game.marks["present-loading"].get("frame_ms", 0)
        out["peak RSS at loading MB"] = game.status_at["present-loading"].get("VmHWM", 0) / 1024
        out["RSS at loading MB"] = game.status_at["present-loading"].get("VmRSS", 0) / 1024
    game = Game(quobs, ["--documents", menu_docs], env)
    try:
        game.wait_mark("present-mainmenu")
        out["menu frame ms"] = game.since_spawn("present-mainmenu")
        out["menu draw ms"] = game.marks["present-mainmenu"].get("frame_ms", 0)
        game.drain(menu_seconds)
        status = proc_status(game.proc.pid)
        out["menu RSS MB"] = status.get("VmRSS", 0) / 1024
        out["menu peak RSS MB"] = status.get("VmHWM", 0) / 1024
    finally:
        game.stop()
    return out


def headless_run(quobs, env, menu_docs, menu_seconds):
    out = {}
    with fresh_game(quobs, ["--headless"], env, stdin=True) as game:
        game.command("step 1100")
        if game.command("scene").get("scene") != "loading":
            raise RuntimeError("headless fresh start is not in loading after 1100 ms")
        status = proc_status(game.proc.pid)
        out["peak RSS at loading MB"] = status.get("VmHWM", 0) / 1024
        out["RSS at loading MB"] = status.get("VmRSS", 0) / 1024
    game = Game(quobs, ["--headless", "--documents", menu_docs], env, stdin=True)
    try:
        game.command("step 1100")
        if game.command("scene").get("scene") != "mainmenu":
            raise RuntimeError("headless prepared start is not in the main menu after 1100 ms")
        game.command(f"step {int(menu_seconds * 1000)}")
        status = proc_status(game.proc.pid)
        out["menu RSS MB"] = status.get("VmRSS", 0) / 1024
        out["menu peak RSS MB"] = status.get("VmHWM", 0) / 1024
    finally:
        game.stop()
    return out


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise RuntimeError("no free X display number")


def start_xvfb():
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1280x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sock = f"/tmp/.X11-unix/X{display[1:]}"
    for _ in range(100):
        if os.path.exists(sock):
            return xvfb, display
        time.sleep(0.05)
    xvfb.kill()
    raise RuntimeError("Xvfb did not start")


def summarise(title, runs):
    print(f"{title} (median of {len(runs)} runs; min .. max)")
    for key in runs[0]:
        values = [r[key] for r in runs]
        print(f"  {key:24s} {statistics.median(values):8.1f}   ({min(values):.1f} .. {max(values):.1f})")


def main():
    isolate_games()
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quobs", required=True, help="the game binary (build/bin/quobs)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--menu-seconds", type=float, default=10.0)
    parser.add_argument("--mode", choices=["window", "headless", "both"], default="both")
    parser.add_argument("--display", help="an X display to use instead of an Xvfb of our own")
    parser.add_argument("--audio-driver", default=None,
                        help="SDL_AUDIODRIVER for window runs (default: as set, else 'dummy' when there is no "
                             "sound card, so the mixer runs as with a device)")
    parser.add_argument("--json", help="also write every run's figures to this file")
    args = parser.parse_args()

    env = dict(os.environ)
    env["QUOBS_TRACE_STARTUP"] = "1"
    results = {}
    menu_docs = prepare_documents(args.quobs, env)
    xvfb = None
    try:
        if args.mode in ("headless", "both"):
            runs = [headless_run(args.quobs, env, menu_docs, args.menu_seconds) for _ in range(args.runs)]
            summarise("headless", runs)
            results["headless"] = runs
        if args.mode in ("window", "both"):
            wenv = dict(env)
            if args.display:
                wenv["DISPLAY"] = args.display
            else:
                xvfb, wenv["DISPLAY"] = start_xvfb()
            if args.audio_driver:
                wenv["SDL_AUDIODRIVER"] = args.audio_driver
            elif "SDL_AUDIODRIVER" not in wenv and not os.path.exists("/dev/snd"):
                wenv["SDL_AUDIODRIVER"] = "dummy"
            runs = [window_run(args.quobs, wenv, menu_docs, args.menu_seconds) for _ in range(args.runs)]
            summarise(f"window on {wenv['DISPLAY']} (audio: {wenv.get('SDL_AUDIODRIVER', 'default')})", runs)
            results["window"] = runs
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(menu_docs, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
