#!/usr/bin/env python3
"""CPU use of the real game in a window while the player does nothing, beside two other idle games.

Under an Xvfb display of its own, the game is started in a window with a sound device (SDL's dummy
audio driver, which takes and mixes the music as a real device does; --no-sound leaves it without
one) and brought to each screen with mouse clicks (xdotool): a first start (a fresh documents
directory: the loading screen, which goes on at once, then the first-run tutorial, where it waits),
the main menu (a documents directory marked once with `set tutorial 1`), the hub of "VEZ-OZU", the
ranking, the info screen (menu, settings, its info tab), a running game of "VEZ-OZU" (main menu,
mode button, the hub's play button), untouched, and its pause menu (the pause button). The screen
it reached is read from the game's own start-up trace (QUOBS_TRACE_STARTUP=1 prints "scene-NAME"
once a scene runs). After --settle seconds, user plus system CPU time is read from /proc/PID/stat
over --seconds seconds and given as a share of one core. With --old, a second build is measured
beside the first, screen by screen, in the same run; --runs repeats the whole. Swell Foop and
Klickety, when installed, are started idle in the same display and measured over the same seconds.

--install-peers installs the two peers with apt-get first (optional; they pull in a GNOME and a
KDE library set).

    bench/idle_cpu/measure_idle_cpu.py [--build build] [--old OTHER_BUILD] [--runs 2] [--seconds 30]
                                       [--screens "running game,info screen"]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from hermetic_env import isolate_games  # noqa: E402

CONTENT_W, CONTENT_H = 320, 568
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line; the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / TICKS


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    sys.exit("no free X display number")


class Game:
    """The game in a window, its stderr read for the scenes it enters."""

    def __init__(self, binary, docs, env):
        self.scenes = []
        self.proc = subprocess.Popen([binary, "--documents", docs], env=dict(env, QUOBS_TRACE_STARTUP="1"),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            if line.startswith("startup-trace scene-"):
                self.scenes.append(line.split()[1][len("scene-"):])

    def wait_scene(self, *names, timeout=20):
        """The first of names that becomes the current scene within timeout seconds, or None."""
        end = time.time() + timeout
        while time.time() < end:
            if self.scenes and self.scenes[-1] in names:
                return self.scenes[-1]
            time.sleep(0.1)
        return None

    def window(self, env):
        for _ in range(100):
            out = subprocess.run(["xdotool", "search", "--pid", str(self.proc.pid)], env=env,
                                 capture_output=True, text=True).stdout.split()
            for wid in out:
                geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=env,
                                     capture_output=True, text=True).stdout
                vals = dict(l.split("=", 1) for l in geo.split() if "=" in l)
                if int(vals.get("WIDTH", "0")) > 50:
                    return wid, int(vals["WIDTH"]), int(vals["HEIGHT"])
            time.sleep(0.1)
        sys.exit("the game's window did not show")

    def click(self, env, x, y):
        """A click at content point (x, y), through the window's letterbox."""
        wid, w, h = self.window(env)
        scale = min(w / CONTENT_W, h / CONTENT_H)
        px = int((w - CONTENT_W * scale) / 2 + x * scale)
        py = int((h - CONTENT_H * scale) / 2 + y * scale)
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(px), str(py), "click", "1"], env=env, check=True)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def content_point(binary, docs, commands, ident):
    """Where the object with accessibility id ident lies after commands, from a headless run."""
    import json
    script = "\n".join(commands + ["tree", "quit"]) + "\n"
    out = subprocess.run([binary, "--headless", "--documents", docs], input=script, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        answer = json.loads(line)
        for o in answer.get("objects", []):
            if o.get("id") == ident:
                return o["x"], o["y"]
    sys.exit(f"no object {ident} after {commands}")


def taps_to(binary, docs, ids):
    """The content points of ids tapped one after the other from the main menu, found headless."""
    commands, points = ["step 3000"], []
    for ident in ids:
        point = content_point(binary, docs, commands, ident)
        points.append(point)
        commands += [f"tap {point[0]} {point[1]}", "step 2000"]
    return points


class Screens:
    """How one build reaches each screen measured, and the documents directories that start there."""

    def __init__(self, binary, scratch, env):
        self.binary, self.env = binary, env
        self.scratch = scratch
        self.prepared = os.path.join(scratch, "menu")
        subprocess.run([binary, "--headless", "--documents", self.prepared],
                       input="step 1500\nset tutorial 1\nquit\n", capture_output=True, text=True, check=True)
        self.mode, self.tuto_continue = taps_to(binary, self.prepared, ["mode time", "continue"])
        # The hub as it shows once the mode's tutorial was seen (in a copy, the tutorial left unseen).
        self.seen = os.path.join(scratch, "seen")
        shutil.copytree(self.prepared, self.seen)
        subprocess.run([binary, "--headless", "--documents", self.seen],
                       input=f"step 3000\ntap {self.mode[0]} {self.mode[1]}\nstep 2000\n"
                             f"tap {self.tuto_continue[0]} {self.tuto_continue[1]}\nstep 2000\nquit\n",
                       capture_output=True, text=True, check=True)
        self.hub_play = taps_to(binary, self.seen, ["mode time", "hub play"])[1]
        self.pause = content_point(binary, self.prepared, ["step 3000", "set modo 0", "goto game", "step 3000"],
                                   "pause")
        self.info = taps_to(binary, self.prepared, ["menu", "menu settings", "settings info"])
        self.ranking = taps_to(binary, self.prepared, ["menu", "menu ranking"])

    def fresh(self, name):
        """A copy of a prepared directory, so that no screen starts where another left the game."""
        copy = os.path.join(self.scratch, f"run-{name}-{time.monotonic_ns()}")
        if name == "fresh":
            return copy
        shutil.copytree(self.prepared if name == "menu" else self.seen, copy)
        return copy

    def clicks(self, game, points, scene):
        for point in points:
            time.sleep(1.5)
            game.click(self.env, *point)
        return game.wait_scene(scene)

    def first_run(self, game):
        return game.wait_scene("tutorial1")

    def menu(self, game):
        return game.wait_scene("mainmenu")

    def hub(self, game):
        return self.menu(game) and self.clicks(game, [self.mode], "store")

    def ranking_screen(self, game):
        return self.menu(game) and self.clicks(game, self.ranking, "ranking")

    def info_screen(self, game):
        return self.menu(game) and self.clicks(game, self.info, "info")

    def running_game(self, game):
        return self.hub(game) and self.clicks(game, [self.hub_play], "game")

    def paused(self, game):
        if not self.running_game(game):
            return False
        time.sleep(3)
        game.click(self.env, *self.pause)
        return True


# Each screen: its label, the documents it starts from, and how it is reached.
SCREENS = [
    ("first run", "fresh", Screens.first_run),
    ("main menu", "menu", Screens.menu),
    ("hub", "seen", Screens.hub),
    ("ranking", "menu", Screens.ranking_screen),
    ("pause menu", "seen", Screens.paused),
    ("running game", "seen", Screens.running_game),
    ("info screen", "menu", Screens.info_screen),
]


def main():
    isolate_games()
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--old", help="a second build directory measured beside --build, screen by screen")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--settle", type=float, default=5)
    ap.add_argument("--no-sound", action="store_true", help="no sound device (SDL's audio driver left unset)")
    ap.add_argument("--install-peers", action="store_true")
    ap.add_argument("--screens", help="a comma-separated list of the screens to measure (default: all)")
    args = ap.parse_args()
    chosen = [s for s in SCREENS if not args.screens or s[0] in args.screens.split(",")]
    if not chosen:
        sys.exit("no such screen; the screens are: " + ", ".join(s[0] for s in SCREENS))
    builds = [("new" if args.old else "quobs", args.build)] + ([("old", args.old)] if args.old else [])
    if args.install_peers:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "install", "-y", "--no-install-recommends", "swell-foop", "klickety"],
                       check=True)

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1400x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    if args.no_sound:
        env.pop("SDL_AUDIODRIVER", None)
    else:
        env["SDL_AUDIODRIVER"] = "dummy"
    time.sleep(1.5)
    scratch = tempfile.mkdtemp(prefix="quobs-idle-")
    peers = []
    try:
        for name in ("swell-foop", "klickety"):
            # Debian puts games in /usr/games, which a root shell's PATH leaves out.
            found = shutil.which(name) or shutil.which(name, path="/usr/games")
            if found:
                peers.append((name, subprocess.Popen([found], env=env, stdout=subprocess.DEVNULL,
                                                     stderr=subprocess.DEVNULL)))
        # The peers settle (windows mapped, first frames drawn) before anything is measured.
        time.sleep(5 if peers else 0)
        screens = {}
        for label, build in builds:
            binary = os.path.abspath(os.path.join(build, "bin", "quobs"))
            os.makedirs(os.path.join(scratch, label))
            screens[label] = (binary, Screens(binary, os.path.join(scratch, label), env))

        def measure(label, build, docs, reach):
            binary, ways = screens[build]
            game = Game(binary, ways.fresh(docs), env)
            try:
                ok = reach(ways, game)
                time.sleep(args.settle)
                start = {p.pid: cpu_seconds(p.pid) for _, p in peers if p.poll() is None}
                g0, t0 = cpu_seconds(game.proc.pid), time.time()
                time.sleep(args.seconds)
                elapsed = time.time() - t0
                row = f"{label:<14} {build:<5} {100 * (cpu_seconds(game.proc.pid) - g0) / elapsed:5.2f} %"
                for name, p in peers:
                    if p.pid in start and p.poll() is None:
                        row += f"   {name} {100 * (cpu_seconds(p.pid) - start[p.pid]) / elapsed:5.2f} %"
                scene = game.scenes[-1] if game.scenes else "?"
                print(row + f"   (scene {scene}{'' if ok else ', NOT REACHED'})", flush=True)
            finally:
                game.stop()

        sound = "no sound device" if args.no_sound else "sound device: SDL dummy driver"
        print(f"CPU use over {args.seconds:.0f} s, {args.settle:.0f} s after reaching each screen, share of one core"
              f" ({sound}; {os.cpu_count()} cores):", flush=True)
        for run in range(args.runs):
            print(f"run {run + 1}", flush=True)
            for i, (label, docs, reach) in enumerate(chosen):
                # Alternate which build goes first, so a drift of the machine's load favours neither.
                order = builds if (i + run) % 2 == 0 else builds[::-1]
                for build, _ in order:
                    measure(label, build, docs, reach)
        if not peers:
            print("(Swell Foop and Klickety are not installed: --install-peers)")
    finally:
        for _, p in peers:
            p.terminate()
        xvfb.terminate()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
