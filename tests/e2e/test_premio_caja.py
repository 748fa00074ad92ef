"""The gift box `premio_caja` through `quobs --headless`, opened from the hub by taps: the prize paid
before the eggs are touched (a kill on the egg screen keeps it), the same prize whichever egg is
touched, the card's text in each mode, the sounds and music, the rain, and the way back to the hub."""

import tempfile
import unittest

from on_screen import one, tap
from quobs_driver import Game

SPLASH_MS = 1500
HUB_MS = 1800  # the hub's entry, after which every control answers
W, H = 320, 568
RAIN_FRAMES = {8, 10, 11, 12}  # hat_blue, hat_green, hat_orange, hat_red of the piece sheet


def text_of(game, object_id):
    return one(game, object_id)["text"]


def start(seed, documents=None):
    game = Game(seed=seed, documents=documents)
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    return game


def open_box(game, modo=1):
    """From a full box in the hub of modo to the egg screen, by a tap on the box."""
    game.ok("set partidas_jugadas_cajas 10")
    game.ok("set total_quobs 0")
    game.ok(f"set modo {modo}")
    game.ok("goto store")
    game.step(HUB_MS)
    tap(game, "hub box")
    game.step(300)
    assert game.scene() == "premio_caja", game.scene()
    game.step(1500)


def hub(game, modo=1):
    game.ok(f"set modo {modo}")
    game.ok("goto store")
    game.step(HUB_MS)


def sounds(game):
    return [(p["channel"], p["sound"]) for p in game.ok("sounds")["sounds"]]


class PaymentTest(unittest.TestCase):
    def test_closing_the_program_on_the_eggs_keeps_the_prize_and_the_counter_reset(self):
        # With seed 5 the box opened this way holds 150 quobs.
        with start(5) as game:
            open_box(game)
            tap(game, "egg 1")
            game.step(1500)
            self.assertEqual(text_of(game, "prize text"), "150 QUOBS")
        with tempfile.TemporaryDirectory(prefix="quobs-e2e-box-") as documents:
            with start(5, documents) as game:
                open_box(game)
                self.assertEqual(game.find("prize card"), [])
            # Killed on the egg screen; the next start finds both stored.
            with start(5, documents) as game:
                hub(game)
                self.assertEqual(text_of(game, "quobs"), "150 QUOBS")
                self.assertEqual(text_of(game, "hub box count"), "0/10")

    def test_every_egg_gives_the_same_prize_and_the_card_returns_to_the_hub(self):
        # With seed 3 the box holds 100 quobs.
        for egg in ("egg 1", "egg 2", "egg 3"):
            with self.subTest(egg=egg), start(3) as game:
                open_box(game)
                entry = sounds(game)
                self.assertIn((5, "huevosCaja"), entry, "the box music")
                self.assertEqual(entry.count((1, "apareceHuevo")), 3, "one pop for each egg")
                tap(game, egg)
                after = sounds(game)[len(entry):]
                # No button sound for an egg; the music cycle resumes where it paused, no new play.
                self.assertEqual(sorted(after), [(1, "convertirhat"), (2, "obtieneMagia")])
                game.step(1500)
                self.assertEqual([o["id"] for o in game.tree() if str(o.get("id")).startswith("egg ")], [])
                self.assertEqual(text_of(game, "prize text"), "100 QUOBS")
                tap(game, "prize card")
                self.assertEqual(sounds(game)[-1][1], "buttonFX")
                game.step(100)
                self.assertEqual(game.scene(), "store")
                game.step(HUB_MS)
                self.assertEqual(text_of(game, "quobs"), "100 QUOBS")

    def test_a_mixed_prize_is_named_after_the_modes_power_up_and_raises_the_one_stock(self):
        # With seed 1 the box holds one mixed/desactive; the hub's middle shop row shows the stock.
        for modo, shown in ((0, "+1 Defuse"), (1, "+1 Mix")):
            with self.subTest(modo=modo), start(1) as game:
                game.ok("set mixed 4")
                open_box(game, modo)
                tap(game, "egg 2")
                game.step(1500)
                self.assertEqual(text_of(game, "prize text"), shown)
                tap(game, "prize card")
                game.step(100)
                game.step(HUB_MS)
                self.assertEqual(text_of(game, "shop mixed count"), "5")


class RainTest(unittest.TestCase):
    def test_the_rain_is_never_grey_and_stays_bounded_over_a_minute(self):
        with start(2) as game:
            open_box(game)
            tap(game, "egg 3")
            counts = []
            for _ in range(60):
                game.step(1000)
                pieces = game.find("rain piece")
                counts.append(len(pieces))
                self.assertLessEqual({p["frame"] for p in pieces}, RAIN_FRAMES)
            # One piece every 50 ms falls out of view in about 2 s: some 40 at a time, never piling up.
            self.assertGreater(min(counts[5:]), 20)
            self.assertLess(max(counts), 80)
            self.assertLess(abs(counts[-1] - counts[10]), 15)


class CardLayoutTest(unittest.TestCase):
    LANGUAGES = ("en", "es", "zh-Hans", "ru", "de", "pt", "fr")
    # The card's square: 220 by 220 around the middle of the screen.
    SQUARE = (W / 2 - 110, H / 2 - 110, W / 2 + 110, H / 2 + 110)

    def inside(self, bounds):
        x0, y0, x1, y1 = self.SQUARE
        return bounds[0] >= x0 and bounds[2] <= x1 and bounds[1] >= y0 and bounds[3] <= y1

    def test_the_title_is_fitted_and_every_text_stays_on_the_card_in_every_language(self):
        # Seed 1 draws a power-up with its name appended, seed 2 a bonus with its second line.
        for language in self.LANGUAGES:
            for seed in (1, 2):
                with self.subTest(language=language, seed=seed):
                    game = Game(seed=seed, args=["--device-language", language])
                    with game:
                        game.step(SPLASH_MS)
                        game.ok("set tutorial 1")
                        game.ok("set modo 0")
                        game.ok("goto premio_caja")
                        game.step(1500)
                        tap(game, "egg 1")
                        game.step(1500)
                        title = one(game, "prize title")
                        shown = title["bounds"][2] - title["bounds"][0]
                        # 0.7 exactly when the title is 220 or more wide at full size.
                        self.assertEqual(title["xScale"] == 0.7, shown / title["xScale"] >= 220, title["text"])
                        ids = ["prize title", "prize text"] + (["prize next"] if seed == 2 else [])
                        for object_id in ids:
                            self.assertTrue(self.inside(one(game, object_id)["bounds"]), object_id)


if __name__ == "__main__":
    unittest.main()
