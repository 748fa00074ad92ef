"""Nothing acts after the end of a game, even when the end comes in the middle of a pause or
under a finger already on the pause button."""

import unittest

from test_game import board, find_pair, sound_times, start


class EndOfGameTest(unittest.TestCase):
    def test_resume_does_nothing_when_the_game_ended_during_the_pause_slide(self):
        with start(1, movimiento=1) as game:
            game.step(1000)
            pause = game.find("pause")[0]
            game.tap(pause["x"], pause["y"])
            # One frame into the board's slide out: its pieces still take touches.
            game.step(34)
            cells = board(game)
            pair = find_pair(cells)
            game.tap(cells[pair][1], cells[pair][2])
            self.assertEqual(game.find("budget")[0]["text"], "0")
            # The pause menu is in place by now; the banner shows.
            game.step(900)
            self.assertEqual(len(game.find("final")), 1)
            sounds_before = sound_times(game, "buttonFX")
            resume = game.find("resume")[0]
            game.tap(resume["x"], resume["y"])
            game.step(300)
            self.assertEqual(sound_times(game, "buttonFX"), sounds_before)
            self.assertEqual(game.find("resume")[0]["x"], resume["x"], "the resume button stays put")
            self.assertEqual(board(game), {}, "the board stays hidden")

    def test_a_pause_press_held_across_the_end_is_silent_when_released(self):
        with start(0, tiempo=2) as game:
            # The clock starts at 1000 ms and its second tick, at 3000 ms, ends the game.
            game.step(2500)
            pause = game.find("pause")[0]
            game.ok(f"down {pause['x']} {pause['y']}")
            game.step(1000)
            self.assertEqual(len(game.find("final")), 1)
            game.ok(f"up {pause['x']} {pause['y']}")
            game.step(100)
            self.assertEqual(sound_times(game, "buttonFX"), [])
            self.assertGreater(game.find("restart")[0]["x"], 320, "the pause menu stays out of view")


if __name__ == "__main__":
    unittest.main()
