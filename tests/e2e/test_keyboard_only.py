"""The first run and one pass of every screen by the keyboard alone, headless: `key` commands and
the nickname typed; nothing touched (see keyboard_tour.py). A step where no focusable control or
key leads on fails naming its screen."""

import os
import unittest

from keyboard_tour import Keys, Tour
from on_screen import wait_for
from rankd_server import Rankd, service_args
from quobs_driver import Game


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
            tour.hub()
            tour.main_menu("Teclado")
            self.assertTrue(wait_for(game, lambda: "Teclado" in rankd.device_names().values()))
            self.assertEqual(game.log().count("error"), 0, game.log())


if __name__ == "__main__":
    unittest.main()
