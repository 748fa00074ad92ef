"""The game's phases through `quobs --headless`: what takes touches while the pause menu and the
store come and go."""

import unittest

from test_game import W, start, tap_object, text_of


def boards_dealt(game):
    return game.log().count("game: board seed")


class GamePhasesTest(unittest.TestCase):
    def test_the_menu_leaving_after_resume_takes_no_touch(self):
        with start(0, tiempo=60) as game:
            game.step(1500)
            tap_object(game, "pause")
            game.step(1200)
            tap_object(game, "resume")
            game.step(50)
            restart = game.find("restart")[0]
            self.assertLess(restart["x"], W, "restart is still sliding out")
            game.tap(restart["x"], restart["y"])
            game.step(1500)
            self.assertEqual(game.scene(), "game")
            self.assertEqual(boards_dealt(game), 1, "restart acted during the resume")

    def test_the_store_opened_while_the_board_comes_back_holds_the_clock(self):
        with start(0, tiempo=60, atomize=0) as game:
            game.step(2500)
            tap_object(game, "pause")
            game.step(1200)
            tap_object(game, "resume")
            game.step(300)
            tap_object(game, "power atomize")
            game.step(1500)
            self.assertTrue(game.find("buy atomize"), "the store is open")
            budget = text_of(game, "budget")
            game.step(3000)
            self.assertEqual(text_of(game, "budget"), budget, "the clock ran in the store")
            game.ok("key p")
            game.step(3500)
            self.assertNotEqual(text_of(game, "budget"), budget, "the clock goes on after the store")


if __name__ == "__main__":
    unittest.main()
