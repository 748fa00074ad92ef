"""The window shows what headless draws: the X server's capture of the real window (`quobs
--automation` under its own Xvfb) against the headless `shot` of the same state, on every registered
scene and on states inside them (a removal with its hats in flight, a power-up armed, the pause
menu, the exit alert, the info screen's badges). Both games start from fresh documents with the same
seed and take the same commands on the same virtual clock; a state is compared once their trees
agree (network answers come in real time). The software renderer, which a machine without a GPU render node takes, must
give the very pixels; the accelerated one, where there is a render node, the same picture on its flat
areas (it smooths edges its own way)."""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from quobs_driver import Game
from rankd_server import closed_port_url, service_args
from test_game import board, find_pair
from xvfb import Xvfb

PIXELS = (640, 1136)  # the headless default, and the window's size here
W, H = 320, 568  # the content area
TOOLS = ("Xvfb", "xdotool")
MISSING = [t for t in TOOLS if not shutil.which(t)]
HELPERS = ("QUOBS_WINDOW_CAPTURE", "QUOBS_FRAME_COMPARE")
RENDER_NODES = glob.glob("/dev/dri/renderD*")


class WindowAndHeadless:
    """A window game and a headless game taking every command together."""

    def __init__(self, env, work):
        self.env = env
        args = service_args(closed_port_url())
        self.window = Game(documents=os.path.join(work, "window-docs"), seed=3, env=env, window=True,
                           args=args + ["--window-size", f"{PIXELS[0]}x{PIXELS[1]}"])
        self.headless = Game(documents=os.path.join(work, "headless-docs"), seed=3, env=env, args=args)

    def both(self, line):
        """Sends line to both games; returns the headless answer, which the window's must equal."""
        shown, drawn = self.window.ok(line), self.headless.ok(line)
        if shown != drawn:
            raise AssertionError(f"{line!r}: the window answered {shown}, headless {drawn}")
        return drawn

    def settle(self, tries=30):
        """Steps both until their trees agree; the differing objects when they never do."""
        for _ in range(tries):
            shown, drawn = self.window.tree(), self.headless.tree()
            if shown == drawn:
                return None
            self.both("step 100")
            time.sleep(0.05)
        return [o for o in shown if o not in drawn][:3] + [o for o in drawn if o not in shown][:3]

    def close(self):
        for game in (self.window, self.headless):
            game.close()


class PixelsTest:
    """Run by each renderer's test case below: the renderer's environment and how close it must come."""

    RENDERER_ENV = {}
    TOLERANCE = 2  # largest difference in a channel that still counts as the same
    SHIFT = 0  # > 0: compare only where both pictures are flat within this many pixels
    MOST_DIFFERING = 0.001  # share of the pixels

    def setUp(self):
        missing = [h for h in HELPERS if not os.environ.get(h)]
        if missing:
            self.skipTest(f"{', '.join(missing)} not set (ctest sets them)")
        self.work = tempfile.mkdtemp(prefix="quobs-window-pixels-")
        self.xvfb = Xvfb(PIXELS[0] + 80, PIXELS[1] + 64)
        env = {k: v for k, v in os.environ.items() if not k.startswith("DBUS_") and k != "SDL_RENDER_DRIVER"}
        env.update(DISPLAY=self.xvfb.display, SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"), **self.RENDERER_ENV)
        self.env = env
        self.games = None
        self.keep_pictures = False

    def tearDown(self):
        # The games first: they write their documents as they end.
        if self.games:
            self.games.close()
        self.xvfb.stop()
        if not self.keep_pictures:
            shutil.rmtree(self.work, ignore_errors=True)

    def compare(self, name):
        """The share of pixels in which the window differs from the headless shot, and a note of it."""
        games = self.games
        disagree = games.settle()
        if disagree:
            return 1.0, f"{name}: the two games show different trees: {json.dumps(disagree)[:600]}"
        stem = os.path.join(self.work, name.replace(" ", "_"))
        games.headless.ok(f"shot {stem}-headless.png")
        subprocess.run([os.environ["QUOBS_WINDOW_CAPTURE"], self.window_id, f"{stem}-window.png"],
                       env=self.env, check=True, capture_output=True)
        out = subprocess.run([os.environ["QUOBS_FRAME_COMPARE"], f"{stem}-headless.png", f"{stem}-window.png",
                              str(self.TOLERANCE), str(self.SHIFT), f"{stem}-difference.png"],
                             check=True, capture_output=True, text=True).stdout
        result = json.loads(out)
        return result["share"], (f"{name}: {100 * result['share']:.2f} % of the pixels differ "
                                 f"(worst {result['worst']} in a channel, within {result['box']})")

    def states(self):
        """Brings both games to each state in turn and yields its name."""
        games = self.games
        for scene in games.both("scenes")["scenes"]:
            games.both(f"goto {scene}")
            games.both("step 2000")
            yield f"scene {scene}"
        # A game with power-ups in stock, its pieces landed.
        for field, value in (("tutorial", 1), ("tuto_move", 1), ("partidas_jugadas", 4), ("atomize", 3),
                             ("modo", 0)):
            games.both(f"set {field} {value}")
        games.both("goto game")
        games.both("step 2500")
        cells = board(games.headless)
        games.both("tap {} {}".format(*cells[find_pair(cells)][1:]))
        games.both("step 300")
        yield "game mid-removal"
        games.both("step 2500")
        games.both(f"tap {W / 6} {H - 25}")
        games.both("step 500")
        self.assertTrue(games.headless.find("hint"), "atomize armed shows its hint")
        yield "game with a power-up armed"
        games.both("key p")
        games.both("step 1000")
        self.assertTrue(games.headless.find("resume"), "the pause menu is open")
        yield "game paused"
        games.both("goto mainmenu")
        games.both("step 2000")
        games.both("key back")
        games.both("step 600")
        self.assertIsNotNone(games.headless.ok("alert")["alert"], "the exit alert is open")
        yield "exit alert"
        # "No"; then the info screen with the badges of unlocked achievements falling, turning.
        games.both("alert-button 1")
        for achievement in (1, 2, 3, 5, 8, 13):
            games.both(f"set block {achievement}")
        games.both("goto info")
        games.both("step 1500")
        self.assertTrue(games.headless.find("info badge 8"), "the badges are in")
        yield "info with badges"

    def test_the_window_shows_every_scene_as_headless_draws_it(self):
        self.games = WindowAndHeadless(self.env, self.work)
        self.games.both("step 1500")
        self.window_id = subprocess.run(["xdotool", "search", "--name", "^Quobs$"], env=self.env, check=True,
                                        capture_output=True, text=True).stdout.split()[0]
        # The window keeps the keyboard focus, so nothing pauses a game of the window's alone.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window_id], env=self.env, check=True)
        notes, failed = [], []
        for name in self.states():
            share, note = self.compare(name)
            notes.append(note)
            if share > self.MOST_DIFFERING:
                failed.append(note)
        print("\n" + "\n".join(notes), file=sys.stderr)
        if failed:
            self.keep_pictures = True
            self.fail(f"{len(failed)} of {len(notes)} states differ by more than {100 * self.MOST_DIFFERING:g} % "
                      f"(pictures kept in {self.work}):\n" + "\n".join(failed))


@unittest.skipIf(MISSING, f"{', '.join(MISSING)} not installed (tools/install_deps.sh installs them)")
class SoftwareRendererTest(PixelsTest, unittest.TestCase):
    # Without a render node the window takes the software renderer by itself, as a player's does.
    RENDERER_ENV = {"SDL_RENDER_DRIVER": "software"} if RENDER_NODES else {}


@unittest.skipIf(MISSING, f"{', '.join(MISSING)} not installed (tools/install_deps.sh installs them)")
@unittest.skipUnless(RENDER_NODES, "no GPU render node (/dev/dri/renderD*): the window takes the software renderer")
class AcceleratedRendererTest(PixelsTest, unittest.TestCase):
    RENDERER_ENV = {"SDL_RENDER_DRIVER": "opengl"}
    TOLERANCE = 4
    SHIFT = 1


if __name__ == "__main__":
    unittest.main()
