"""A fuzz-like smoke of taps: from every registered scene, a few seeds of random taps, drags, back
keys, alert answers and scene jumps (random_play.py), failing on any error line, a dead process or a
refused command. The sanitized build runs the same test, so a lifetime fault there is a failure."""

import os
import unittest

from rankd_server import Rankd, service_args
from random_play import Failure, RandomPlayer, run

SEEDS = [1, 2]
FRAMES = int(os.environ.get("QUOBS_RANDOM_PLAY_FRAMES", "600"))


class RandomPlay(unittest.TestCase):
    def test_random_play_from_every_scene_logs_no_error(self):
        # A real ranking service, so that registration, submission and listing answers are played too.
        with Rankd() as rankd:
            try:
                run(os.environ["QUOBS_BINARY"], SEEDS, FRAMES, args=service_args(rankd.url))
            except Failure as failure:
                self.fail(str(failure))

    def test_one_process_answers_every_exit_alert_no_and_lives_on(self):
        with Rankd() as rankd:
            player = RandomPlayer(os.environ["QUOBS_BINARY"], 3, service_args(rankd.url), one_process=True)
            try:
                player.start(first_run=False)
                for _ in range(1500):
                    self.assertIsNotNone(player.act(), "the game exited in a one-process run")
                self.assertGreater(player.exits_refused, 0, "the run never met the exit alert")
                self.assertIsNone(player.game.proc.poll())
            except Failure as failure:
                self.fail(str(failure))
            finally:
                player.close()


if __name__ == "__main__":
    unittest.main()
