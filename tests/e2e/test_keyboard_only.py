"""The first run and one pass of every screen by the keyboard alone, headless: `key` commands and
the nickname typed; nothing touched (see keyboard_tour.py). A step where no focusable control or
key leads on fails naming its screen. Only the gift box's counter is set beforehand (ten games
would take long), so that the hub's box opens."""

import os
import unittest

from keyboard_tour import Keys, Tour
from on_screen import wait_for
from rankd_server import Rankd, service_args
from quobs_driver import Game


# What the score circle's halves show, which a ring around either must not cross.
CIRCLE_PARTS = ("hub last", "hub best", "hub box picture", "hub box count")


class KeyboardOnlyTest(unittest.TestCase):
    def test_the_first_run_a_whole_game_and_every_screen_by_keys(self):
        with Rankd() as rankd, Game(args=service_args(rankd.url)) as game:
            tour = Tour(game, Keys(game), shots=os.environ.get("QUOBS_KEYBOARD_SHOTS"))
            tour.first_run("Tecla")
            self.assertTrue(wait_for(game, lambda: "Tecla" in rankd.device_names().values()),
                            "the device is registered under the typed nickname")
            # The first visit offers the modes only: the moves mode, its tutorial, a whole game.
            game.step(2500)
            tour.press("mode move", "tutomodo")
            game.step(1200)
            tour.press("tutomodo panel", "game")
            tour.play_game()
            tour.after_game()
            # The hub reads the counter when it is built: after its first visit to the list.
            game.ok("set partidas_jugadas_cajas 10")
            tour.hub()
            tour.main_menu("Teclado")
            self.assertTrue(wait_for(game, lambda: "Teclado" in rankd.device_names().values()))
            # Every screen but the start and the ones that only pass on (the post-game checks, the
            # bounce scenes) was shown and left by keys.
            passing = {"loading", "pasarela_intermedia_record", "pasarela_intermedia"}
            screens = {s for s in game.ok("scenes")["scenes"] if s not in passing and not s.startswith("remove_")}
            self.assertEqual(sorted(screens - set(tour.seen)), [], "screens not reached by keys")


    def test_the_rings_around_the_score_circle_cross_none_of_its_texts(self):
        # Each half's ring in every language and both modes, with long figures in the values.
        for language in ("en", "es", "zh", "ru", "de", "pt", "fr"):
            with Game(args=("--device-language", language)) as game:
                game.step(1500)
                game.ok("set tutorial 1")
                for modo, columns in ((0, ("record_time", "ultima_time")), (1, ("record_move", "ultima_move"))):
                    for column in columns:
                        game.ok(f"set {column} 1234567")
                    game.ok(f"set modo {modo}")
                    game.ok("goto store")
                    game.step(3000)
                    tour = Tour(game, Keys(game))
                    for half in ("hub record", "hub box"):
                        with self.subTest(language=language, modo=modo, half=half):
                            tour.ring(half)
                            self.assertEqual(tour.ring_crossing(CIRCLE_PARTS), [])


if __name__ == "__main__":
    unittest.main()
