"""The game in a real window under its own Xvfb, driven by `quobs --automation` on the virtual
clock, with real key presses and focus changes sent through the X server (xdotool): the window's
size, place and icon, full screen on a desktop without a window manager (Xvfb runs none), the
overlay alert, the auto-pause and a game played by the keyboard alone. Minimising needs a window
manager: the unit tests send it as the window event itself."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from keyboard_tour import Keys, Tour
from quobs_driver import Game
from xvfb import Xvfb

SCREEN_W, SCREEN_H = 1280, 1024
TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop")
MISSING = [t for t in TOOLS if not shutil.which(t)]


def centre(bounds):
    x0, y0, x1, y1 = bounds
    return (x0 + x1) / 2, (y0 + y1) / 2


@unittest.skipIf(MISSING, f"{', '.join(MISSING)} not installed (tools/install_deps.sh installs them)")
class WindowTest(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb(SCREEN_W, SCREEN_H)
        self.display = self.xvfb.display
        self.home = tempfile.TemporaryDirectory(prefix="quobs-window-")
        self.docs = os.path.join(self.home.name, "docs")
        self.env = self.xvfb.game_env(os.path.join(self.home.name, "config"))
        self.games = []

    def tearDown(self):
        for game in self.games:
            game.close()
        self.xvfb.stop()
        self.home.cleanup()

    def start(self):
        game = Game(documents=self.docs, env=self.env, window=True)
        self.games.append(game)
        game.step(1500)
        game.ok("set tutorial 1")
        return game

    def x(self, *args):
        return subprocess.run(args, env=self.env, check=True, capture_output=True, text=True).stdout

    def window_id(self):
        return self.x("xdotool", "search", "--name", "^Quobs$").split()[0]

    def geometry(self):
        info = self.x("xwininfo", "-id", self.window_id())
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))

    def key(self, game, *names):
        """Real key presses to the focused window, then frames that take them in."""
        for name in names:
            self.x("xdotool", "key", name)
            game.step(100)

    def in_view(self, game, object_id):
        """Whether object_id shows with its centre on the 320 x 568 content area."""
        return any(0 <= o["x"] <= 320 and 0 <= o["y"] <= 568 for o in game.find(object_id))

    def ids(self, game):
        return {o["id"] for o in game.tree() if o.get("id")}

    def focused(self, game):
        ring = game.find("focus ring")
        if not ring:
            return None
        rx, ry = centre(ring[0]["bounds"])
        hits = [o for o in game.tree() if o.get("id") and o["id"] != "focus ring" and o["kind"] == "group"
                and o["bounds"][0] <= rx <= o["bounds"][2] and o["bounds"][1] <= ry <= o["bounds"][3]]
        return hits[-1]["id"] if hits else None

    def test_the_first_window_fits_the_screen_and_the_next_start_keeps_its_size(self):
        game = self.start()
        x, y, w, h = self.geometry()
        self.assertTrue(0 <= x and 0 <= y and x + w <= SCREEN_W and y + h <= SCREEN_H, (x, y, w, h))
        # As large as the screen allows, at the content's portrait shape (640 x 1136).
        self.assertEqual(h, SCREEN_H)
        self.assertAlmostEqual(w / h, 640 / 1136, delta=0.01)
        # The icon from the art, and the class the menu entry names (StartupWMClass).
        props = self.x("xprop", "-id", self.window_id(), "_NET_WM_ICON", "WM_CLASS")
        self.assertIn("Icon (128 x 128)", props)
        self.assertIn('WM_CLASS(STRING) = "quobs"', props)
        self.x("xdotool", "windowsize", self.window_id(), "450", "800")
        self.x("xdotool", "windowmove", self.window_id(), "100", "60")
        game.step(200)
        self.assertEqual(game.quit(), 0)
        with open(os.path.join(self.home.name, "config", "quobs", "window.json")) as f:
            self.assertEqual(json.load(f), {"x": 100, "y": 60, "width": 450, "height": 800})

        self.start()
        self.assertEqual(self.geometry(), (100, 60, 450, 800))

    def frame_fills_the_window(self, game, name):
        """Whether the game draws its frame over the whole window: the X server's pixels of the
        window are the frame the game drew, at the window's size."""
        shot = os.path.join(self.home.name, f"{name}-shot.png")
        seen = os.path.join(self.home.name, f"{name}-window.png")
        game.ok(f"shot {shot}")
        subprocess.run([os.environ["QUOBS_WINDOW_CAPTURE"], self.window_id(), seen], env=self.env, check=True)
        out = subprocess.run([os.environ["QUOBS_FRAME_COMPARE"], shot, seen, "4", "1"], capture_output=True, text=True)
        return out.returncode == 0 and json.loads(out.stdout)["share"] < 0.01

    def test_f11_fills_the_screen_without_a_window_manager_and_a_second_f11_restores_the_window(self):
        game = self.start()
        game.ok("goto mainmenu")
        game.step(1500)
        before = self.geometry()
        self.assertTrue(self.frame_fills_the_window(game, "windowed"))
        self.key(game, "F11")
        self.assertEqual(self.geometry(), (0, 0, SCREEN_W, SCREEN_H))
        self.assertTrue(self.frame_fills_the_window(game, "full"), "the frame is drawn where the window is")
        self.key(game, "F11")
        self.assertEqual(self.geometry(), before)
        self.assertTrue(self.frame_fills_the_window(game, "restored"))
        # Ended in full screen, the place kept is the window's from before.
        self.key(game, "F11")
        self.assertEqual(game.quit(), 0)
        with open(os.path.join(self.home.name, "config", "quobs", "window.json")) as f:
            self.assertEqual(json.load(f), {"x": before[0], "y": before[1], "width": before[2], "height": before[3]})

    def test_escape_opens_the_exit_alert_in_the_window_and_enter_answers_it(self):
        game = self.start()
        game.ok("goto mainmenu")
        game.step(1500)
        # Backspace is the back key too; Escape in the alert takes its first button, "No".
        self.key(game, "BackSpace")
        self.assertIsNotNone(game.ok("alert")["alert"])
        self.key(game, "Escape")
        self.assertIsNone(game.ok("alert")["alert"])
        self.assertFalse(game.find("alert"))
        self.key(game, "Escape")
        self.assertEqual(game.ok("alert")["alert"]["buttons"], ["No", "Yes"])
        ids = self.ids(game)
        self.assertTrue({"alert overlay", "alert", "alert title", "alert button 1", "alert button 2"} <= ids)
        # Drawn inside the window, over the menu: the panel lies within the content area.
        panel = game.find("alert")[0]["bounds"]
        self.assertTrue(0 <= panel[0] and panel[2] <= 320 and 0 <= panel[1] and panel[3] <= 568, panel)
        # A tap on the menu beneath reaches nothing.
        game.tap(160, 528)
        game.step(400)
        self.assertEqual(game.scene(), "mainmenu")
        self.assertIsNotNone(game.ok("alert")["alert"])
        # Enter takes the last button, "Yes": the program ends.
        self.x("xdotool", "key", "Return")
        game.proc.stdin.write(b"step 100\n")
        game.proc.stdin.flush()
        self.assertEqual(game.proc.wait(timeout=15), 0)

    def test_a_game_that_loses_the_focus_opens_its_pause_menu(self):
        game = self.start()
        game.ok("set modo 1")
        game.ok("goto game")
        game.step(3000)
        self.x("xdotool", "windowfocus", "--sync", self.window_id())
        game.step(100)
        self.assertFalse(self.in_view(game, "restart"), "paused before the focus left")
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.x("xwininfo", "-root")).group(1)
        self.x("xdotool", "windowfocus", "--sync", root)
        game.step(1000)
        self.assertTrue(all(self.in_view(game, i) for i in ("restart", "mainmenu", "resume")), self.ids(game))
        self.assertFalse(game.find("board"), "the board went out of view")

    def test_by_keyboard_alone_from_the_main_menu_into_a_game_and_one_group_removed(self):
        game = self.start()
        game.ok("set tuto_move 1")
        game.ok("goto mainmenu")
        game.step(1500)
        self.x("xdotool", "windowfocus", "--sync", self.window_id())
        # Tab walks the menu's buttons in reading order: the time mode, then the moves mode.
        self.key(game, "Tab", "Tab")
        self.assertEqual(self.focused(game), "mode move")
        self.key(game, "shift+Tab")
        self.assertEqual(self.focused(game), "mode time")
        self.key(game, "Tab")
        self.assertEqual(self.focused(game), "mode move")
        self.key(game, "Return")
        game.step(1000)
        self.assertEqual(game.scene(), "store")
        for _ in range(20):
            if self.focused(game) == "hub play":
                break
            self.key(game, "Tab")
        self.assertEqual(self.focused(game), "hub play")
        self.key(game, "space")
        game.step(3000)
        self.assertEqual(game.scene(), "game")

        # A cell with a neighbour of its colour to the right, reached from the cursor's start (3, 3).
        pieces = {}
        for o in game.tree():
            m = re.fullmatch(r"piece (\d) (\d) (\w+)", o.get("id") or "")
            if m:
                pieces[(int(m.group(1)), int(m.group(2)))] = m.group(3)
        target = next(c for c in sorted(pieces) if pieces.get((c[0] + 1, c[1])) == pieces[c] and pieces[c] != "bomb")
        self.key(game, "Right")  # the first arrow shows the cursor
        i, j = 3, 3
        while i != target[0]:
            self.key(game, "Right" if target[0] > i else "Left")
            i += 1 if target[0] > i else -1
        while j != target[1]:
            self.key(game, "Down" if target[1] > j else "Up")
            j += 1 if target[1] > j else -1
        cursor = centre(game.find("board cursor")[0]["bounds"])
        piece = next(o for o in game.tree() if o.get("id", "") and o["id"].startswith(f"piece {i} {j} "))
        self.assertLess(abs(cursor[0] - piece["x"]), 1)
        self.assertEqual(game.find("score")[0]["text"], "0")
        self.key(game, "Return")
        game.step(1500)
        self.assertGreaterEqual(int(game.find("score")[0]["text"]), 2)

    def test_the_first_run_by_real_keys_and_typing(self):
        # A fresh start: the tutorials, the nickname typed through the X server, the main menu.
        game = Game(documents=self.docs, env=self.env, window=True)
        self.games.append(game)
        game.step(1500)
        self.x("xdotool", "windowfocus", "--sync", self.window_id())
        tour = Tour(game, Keys(game, x_env=self.env), shots=os.environ.get("QUOBS_KEYBOARD_SHOTS"))
        tour.first_run("Ventana")
        self.assertEqual(game.find("nick field"), [])
        game.step(1500)
        tour.press("mode time", "tutomodo")


if __name__ == "__main__":
    unittest.main()
