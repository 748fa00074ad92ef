"""The browser build played on a phone (tests/e2e/browser_driver.py): the first run by the
browser's touch and key events to the main menu, a whole game of each mode by touch, and every
registered scene's frame against the desktop's headless shot of the same state.

QUOBS_BINARY is the desktop build's program; QUOBS_WEB_TEST_OUT, when set, keeps the scenes'
pairs of shots there for a person to look at."""
import base64
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import Game  # noqa: E402
from on_screen import centre, one  # noqa: E402
import quobs_driver  # noqa: E402
from test_game import board  # noqa: E402

SPLASH_MS = 1500
FALL_MS = 800  # a piece's or a panel's fall, and a frame or two

# Two frames of one state, each averaged over the cells of a 64 x 114 grid (5 content units a
# cell), differ per channel (0-255) by at most this on average and in any one cell. Measured: the
# same state is within 2 on average and 40 at most (edges that the phone's scale places a pixel
# apart); a missing text or button moves a cell by far more, a shifted or recoloured screen the mean.
GRID = (64, 114)
MAX_MEAN_DIFFERENCE = 3
MAX_CELL_DIFFERENCE = 64

# The mean and largest cell difference of two PNGs (data: addresses), computed in the page.
DIFFERENCE = """(a, b, w, h) => new Promise(done => {
  const load = src => new Promise(ok => { const i = new Image(); i.onload = () => ok(i); i.src = src; });
  const cells = img => {
    const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const sums = new Float64Array(w * h * 3), counts = new Float64Array(w * h);
    for (let y = 0; y < c.height; y++) {
      const row = Math.floor(y * h / c.height) * w;
      for (let x = 0; x < c.width; x++) {
        const cell = row + Math.floor(x * w / c.width), i = (y * c.width + x) * 4;
        for (let k = 0; k < 3; k++) sums[cell * 3 + k] += d[i + k];
        counts[cell]++;
      }
    }
    return sums.map((v, i) => v / counts[Math.floor(i / 3)]);
  };
  Promise.all([load(a), load(b)]).then(([ia, ib]) => {
    const p = cells(ia), q = cells(ib);
    let sum = 0, most = 0;
    for (let i = 0; i < p.length; i += 3) {
      const d = (Math.abs(p[i] - q[i]) + Math.abs(p[i + 1] - q[i + 1]) + Math.abs(p[i + 2] - q[i + 2])) / 3;
      sum += d; most = Math.max(most, d);
    }
    done({mean: sum / (p.length / 3), most});
  });
})"""


def data_url(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


def difference(game, path_a, path_b):
    expression = f"({DIFFERENCE})({json.dumps(data_url(path_a))}, {json.dumps(data_url(path_b))}, {GRID[0]}, {GRID[1]})"
    result = game.browser.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True})
    return result["result"]["value"]


def touch(game, object_id, ms=100):
    """A finger on the object, then ms of game time (the touch is taken in the first frame)."""
    game.touch(*centre(game, object_id))
    game.step(ms)


def press_keys(game, keys):
    """Keys pressed and let go through the browser's key events: characters, or "Enter"."""
    for key in keys:
        down = {"type": "keyDown", "key": key}
        if key == "Enter":
            down.update(code="Enter", windowsVirtualKeyCode=13, text="\r")
        else:
            down.update(code="Key" + key.upper(), windowsVirtualKeyCode=ord(key.upper()), text=key)
        game.browser.call("Input.dispatchKeyEvent", down)
        game.browser.call("Input.dispatchKeyEvent", {"type": "keyUp", **{k: v for k, v in down.items() if k != "text"}})


def arrive(game, scene, ms=5000):
    for _ in range(ms // 100):
        if game.scene() == scene:
            return
        game.step(100)
    raise AssertionError(f"{scene} never came: on {game.scene()}")


def registered_names(game):
    return [json.loads(r["body"])["username"] for r in game.ok("requests")["requests"]
            if r["url"].endswith("/quobs/device/register")]


def a_group(cells):
    """A point on a piece with a neighbour of its colour, from test_game's board(); None when none."""
    for (i, j), (kind, x, y) in sorted(cells.items()):
        if kind not in ("bomb", "bomba", "egg") and any(cells.get(n, ("",))[0] == kind for n in ((i + 1, j), (i, j + 1))):
            return x, y
    return None


class FirstRunByTouchTest(unittest.TestCase):
    def test_the_tutorials_and_the_nickname_by_touch_and_keys_lead_to_the_main_menu(self):
        with Game() as game:
            arrive(game, "tutorial1")
            game.step(FALL_MS)
            touch(game, "tuto piece 3 3 red", FALL_MS)
            touch(game, "continue", FALL_MS)
            arrive(game, "tutorial2")
            game.step(FALL_MS)
            touch(game, "tuto piece 3 3 red", FALL_MS)
            touch(game, "tuto piece 2 5 orange")
            touch(game, "tuto piece 5 5 blue", FALL_MS)
            touch(game, "continue", FALL_MS)
            arrive(game, "selectnick")
            game.step(FALL_MS)
            touch(game, "nick field")
            self.assertEqual(one(game, "nick field")["text"], "", "a touch on the field begins editing")
            press_keys(game, ["D", "e", "d", "o", "Enter"])
            game.step(100)
            self.assertEqual(one(game, "nick field")["text"], "Dedo")
            touch(game, "continue", FALL_MS)
            arrive(game, "mainmenu")
            self.assertEqual(registered_names(game)[-1], "Dedo")


class WholeGameByTouchTest(unittest.TestCase):
    def test_a_game_of_each_mode_from_the_main_menu_to_the_hub(self):
        for mode in ("move", "time"):
            with self.subTest(mode=mode), Game() as game:
                game.step(SPLASH_MS)
                game.ok("set tutorial 1")
                game.ok("goto mainmenu")
                game.step(1300)
                touch(game, "mode " + mode, 300)
                arrive(game, "tutomodo")
                game.step(FALL_MS + 400)
                touch(game, "continue")
                arrive(game, "game")
                game.step(2500)
                budget = one(game, "budget")["text"]
                removals = 0
                for _ in range(200):
                    if game.scene() != "game":
                        break
                    point = a_group(board(game))
                    if point is None:
                        touch(game, "power middle", 1500)  # no group: the board is mixed
                        continue
                    game.touch(*point)
                    game.step(900)
                    removals += 1
                else:
                    self.fail(f"the {mode} game did not end; the budget shows {one(game, 'budget')['text']}")
                self.assertGreater(removals, 0)
                self.assertNotEqual(budget, "0")
                # Past the record and unlocked screens, each left by its Continue, to the hub.
                for _ in range(30):
                    scene = game.scene()
                    if scene == "store":
                        break
                    if scene in ("record_conseguido", "logro_conseguido") and game.find("continue"):
                        game.step(1500)
                        touch(game, "continue", 1000)
                    game.step(500)
                self.assertEqual(game.scene(), "store")


class ScenesLikeTheDesktopTest(unittest.TestCase):
    def test_every_registered_scene_looks_as_on_the_desktop(self):
        out = os.environ.get("QUOBS_WEB_TEST_OUT")
        keep = None if out else tempfile.TemporaryDirectory(prefix="quobs-web-scenes-")
        shots = os.path.join(out, "scenes") if out else keep.name
        os.makedirs(shots, exist_ok=True)
        try:
            with quobs_driver.Game(seed=7) as probe:
                probe.step(100)
                scenes = probe.ok("scenes")["scenes"]
            figures = []
            # Each entered as tools/screen_frames.py does, and shot at rest.
            for scene in scenes:
                desktop, browser = (os.path.join(shots, f"{scene}-{side}.png") for side in ("desktop", "browser"))
                for driver, path in ((quobs_driver.Game, desktop), (Game, browser)):
                    with driver(seed=7) as game:
                        game.step(3000)
                        game.ok("goto " + scene)
                        game.step(4500)
                        game.ok("shot " + path)
                        if driver is Game:
                            d = difference(game, desktop, browser)
                figures.append((scene, d["mean"], d["most"]))
            print("\n".join(f"{s}: mean {m:.2f}, largest cell {c:.1f}" for s, m, c in figures), file=sys.stderr)
            far = [(s, round(m, 2), round(c, 1)) for s, m, c in figures
                   if m > MAX_MEAN_DIFFERENCE or c > MAX_CELL_DIFFERENCE]
            self.assertEqual(far, [], f"scenes that differ from the desktop's (shots in {shots})")
        finally:
            if keep:
                keep.cleanup()


if __name__ == "__main__":
    unittest.main()
