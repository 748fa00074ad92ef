"""Every new player gets a board of their own: without --seed the run's seed comes from the
system, and each game logs the seed its board was dealt from, which --seed replays."""

import re
import unittest

from quobs_driver import Game
from rankd_server import closed_port_url, service_args
from test_game import board

SPLASH_MS = 1500
SEED_LINE = re.compile(r"game: board seed (\d+) ")


def first_board(game, scene="game"):
    """The kinds of the board a game of the moves mode deals, column by column."""
    game.ok("set modo 1")
    game.ok(f"goto {scene}")
    game.step(1500)
    cells = board(game)
    return [cells[(i, j)][0] for i in range(1, 7) for j in range(1, 7)]


def logged_seeds(game):
    return [int(s) for s in SEED_LINE.findall(game.log())]


def started(seed):
    game = Game(seed=seed, args=service_args(closed_port_url()))
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    return game


class NewBoard(unittest.TestCase):
    def test_fresh_starts_without_a_seed_deal_different_boards_and_a_logged_seed_replays(self):
        boards, seeds = [], []
        for _ in range(2):
            with started(None) as game:
                boards.append(first_board(game))
                seeds.append(logged_seeds(game)[0])
        self.assertNotEqual(boards[0], boards[1])
        self.assertNotEqual(seeds[0], seeds[1])
        for seed, dealt in zip(seeds, boards):
            with started(seed) as game:
                self.assertEqual(first_board(game), dealt, f"--seed {seed} replays its board")

    def test_a_later_games_logged_seed_deals_that_board_as_a_runs_first(self):
        with started(7) as game:
            first = first_board(game)
            second = first_board(game, "remove_game")  # the pause menu's restart
            seeds = logged_seeds(game)
        self.assertEqual(seeds[0], 7, "the first game takes the run's seed")
        self.assertEqual(len(seeds), 2)
        self.assertNotEqual(first, second)
        with started(seeds[1]) as game:
            self.assertEqual(first_board(game), second)


if __name__ == "__main__":
    unittest.main()
