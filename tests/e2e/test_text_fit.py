"""No text runs out of the pill or panel it is drawn on, in any language, on any screen the game
registers (its `scenes` command), read from the automation tree once each screen has settled."""

import unittest

from quobs_driver import Game

LANGUAGES = ["en", "es", "中文", "ru", "de", "pt", "fr"]
# Shapes this transparent are touch grounds, not something a text is drawn on.
VISIBLE = 0.05
# Rounding of the tree's coordinates, and antialiasing.
SLACK = 1.0
SCREEN_W = 320
SHAPES = {"rect", "roundedRect", "circle", "image"}


def inside(inner, outer):
    return (inner[0] >= outer[0] - SLACK and inner[1] >= outer[1] - SLACK
            and inner[2] <= outer[2] + SLACK and inner[3] <= outer[3] + SLACK)


def overflows(objects):
    """(text, what it overflows) for every shown text: its ground is the last visible shape drawn
    before it under its centre; a text on the bare screen must stay within the screen's width."""
    found = []
    for i, o in enumerate(objects):
        if o["kind"] != "text" or not o.get("text") or o["alpha"] < VISIBLE:
            continue
        x0, y0, x1, y1 = o["bounds"]
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        ground = None
        for s in reversed(objects[:i]):
            b = s["bounds"]
            if (s["kind"] in SHAPES and s["alpha"] >= VISIBLE and b[0] <= cx <= b[2] and b[1] <= cy <= b[3]):
                ground = s
                break
        if ground is None:
            # Off the screen altogether is a text waiting out of view, not an overflow.
            if x1 < 0 or x0 > SCREEN_W:
                continue
            if x0 < -SLACK or x1 > SCREEN_W + SLACK:
                found.append((o["text"], "the screen", o["bounds"]))
        elif not inside(o["bounds"], ground["bounds"]):
            found.append((o["text"], ground.get("id") or ground["kind"], o["bounds"], ground["bounds"]))
    return found


def settle(game, ms=3000):
    game.step(ms)
    return game.tree()


def pressed(game, object_id):
    found = [o for o in game.tree() if o.get("id") == object_id]
    x0, y0, x1, y1 = found[0]["bounds"]
    game.tap((max(x0, 0) + min(x1, SCREEN_W)) / 2, (y0 + y1) / 2)


class TextFit(unittest.TestCase):
    def test_every_text_stays_inside_its_pill_or_panel(self):
        for language in LANGUAGES:
            with Game(args=["--device-language", language]) as game:
                game.step(1500)
                game.ok("set tutorial 1")
                # Some unlocked achievements, so their cards and badges show texts too.
                for n in (1, 2, 41):
                    game.ok(f"set block {n}")
                game.ok("set modo 0")
                game.ok("set color 1")
                for scene in game.ok("scenes")["scenes"]:
                    with self.subTest(language=language, scene=scene):
                        game.ok(f"goto {scene}")
                        self.assertEqual(overflows(settle(game)), [])
                # The states a screen reaches by taps: the language panel, the other pages of votar.
                with self.subTest(language=language, scene="settings language panel"):
                    game.ok("goto settings")
                    settle(game)
                    pressed(game, "settings language")
                    self.assertEqual(overflows(settle(game, 1000)), [])
                for color in (2, 3):
                    with self.subTest(language=language, scene=f"votar {color}"):
                        game.ok(f"set color {color}")
                        game.ok("goto votar")
                        self.assertEqual(overflows(settle(game)), [])


if __name__ == "__main__":
    unittest.main()
