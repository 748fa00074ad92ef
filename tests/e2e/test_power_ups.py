"""The power-ups in play through `quobs --headless`: the bar's buttons and guards, atomize,
desactive, mixed, clone with its eggs, the spends as stored, and the in-game store."""

import collections
import unittest

from on_screen import effects
from test_game import board, start as start_game, text_of

W, H = 320, 568
BAR_Y = H - 25
BUTTON_X = {"atomize": W / 6, "middle": W / 2, "clone": 5 * W / 6}
FIRST_USE = "Partidas Jugadas antes de usar una magia: 4"


def start(modo, seed=1, **stored):
    """A game of modo after start-up with stored values set first; the pieces have landed."""
    stored.setdefault("partidas_jugadas", 4)
    game = start_game(modo, seed, **stored)
    game.step(1500)
    return game


def cell_of(cells, kind):
    return next(c for c in sorted(cells) if cells[c][0] == kind)


def touch_piece(game, cells, cell):
    game.tap(cells[cell][1], cells[cell][2])


def press(game, slot):
    game.tap(BUTTON_X[slot], BAR_Y)


def events(game):
    return game.ok("events")["events"]


def spends(game):
    return [e for e in events(game) if e.startswith("GASTA") or e.startswith("Partidas Jugadas")]


class AtomizeTest(unittest.TestCase):
    def test_an_armed_atomize_sets_a_touched_bomb_off_and_spends_nothing(self):
        with start(0, atomize=3) as game:
            press(game, "atomize")
            self.assertEqual(text_of(game, "power atomize count"), "3")
            self.assertIn("activarMagia", effects(game))
            game.step(500)
            self.assertEqual(game.find("hint")[0]["x"], W / 2)
            cells = board(game)
            bomb = cell_of(cells, "bomba")
            touch_piece(game, cells, bomb)
            self.assertIn("explosionBomba", effects(game))
            self.assertEqual(spends(game), [])
            self.assertEqual(text_of(game, "power atomize count"), "3")
            game.step(400)
            self.assertEqual(game.find("hint"), [], "disarmed: the hint is out and hidden")
            # Disarmed: a plain piece now takes a group as usual, atomize is not spent.
            self.assertEqual(text_of(game, "power atomize count"), "3")

    def test_atomize_removes_one_piece_and_the_first_spend_ever_logs_the_games_played(self):
        with start(0, atomize=3) as game:
            press(game, "atomize")
            cells = board(game)
            target = next(c for c in sorted(cells) if cells[c][0] != "bomba")
            touch_piece(game, cells, target)
            self.assertEqual(spends(game), [FIRST_USE, "GASTA ATOMIZE"])
            self.assertEqual(text_of(game, "power atomize count"), "2")
            self.assertEqual(text_of(game, "score"), "1")
            # A second spend logs the spend alone.
            game.step(1000)
            press(game, "atomize")
            cells = board(game)
            touch_piece(game, cells, next(c for c in sorted(cells) if cells[c][0] != "bomba"))
            self.assertEqual(spends(game), [FIRST_USE, "GASTA ATOMIZE", "GASTA ATOMIZE"])


class CloneTest(unittest.TestCase):
    def test_clone_red_then_an_egg_is_an_error_then_blue_turns_every_egg_blue_once(self):
        with start(1, clone=2, movimiento=20) as game:
            press(game, "clone")
            before = board(game)
            kinds = collections.Counter(k for k, _, _ in before.values())
            red = cell_of(before, "red")
            touch_piece(game, before, red)
            game.step(1100)
            eggs = board(game)
            self.assertEqual({c for c, v in eggs.items() if v[0] == "egg"},
                             {c for c, v in before.items() if v[0] == "red"})
            game.ok("shot /tmp/quobs-clone-eggs.png")
            touch_piece(game, eggs, red)
            self.assertEqual(effects(game)[-1], "error")
            self.assertEqual(collections.Counter(k for k, _, _ in board(game).values())["egg"], kinds["red"])
            blue = cell_of(eggs, "blue")
            touch_piece(game, eggs, blue)
            after = collections.Counter(k for k, _, _ in board(game).values())
            self.assertEqual(after["egg"], 0)
            self.assertEqual(after["red"], 0)
            self.assertEqual(after["blue"], kinds["blue"] + kinds["red"])
            self.assertEqual(spends(game), [FIRST_USE, "GASTA CLONE"])
            self.assertEqual(text_of(game, "budget"), "20", "a conversion spends no move")
            game.step(900)
            self.assertIn("Once", game.texts())
            # Spent in this game: the once message, and for 1.3 s no button reacts.
            press(game, "clone")
            game.step(100)
            self.assertEqual(text_of(game, "hint"), "Only one clone per game!")
            press(game, "atomize")
            self.assertNotIn("activarMagia", effects(game)[-1:])
            game.step(1300)
            self.assertEqual(game.find("hint"), [])
            self.assertEqual(spends(game), [FIRST_USE, "GASTA CLONE"])

    def test_clone_chosen_then_atomize_armed_turns_the_eggs_back_and_spends_nothing(self):
        with start(1, clone=2, atomize=2, movimiento=20) as game:
            press(game, "clone")
            before = board(game)
            touch_piece(game, before, cell_of(before, "green"))
            self.assertGreater(collections.Counter(k for k, _, _ in board(game).values())["egg"], 0)
            press(game, "atomize")
            self.assertEqual({c: v[0] for c, v in board(game).items()}, {c: v[0] for c, v in before.items()})
            self.assertEqual(text_of(game, "power clone count"), "2")
            self.assertEqual(spends(game), [])
            game.step(500)
            self.assertEqual(text_of(game, "hint"), "Tap any piece to blast it")


class MiddleTest(unittest.TestCase):
    def test_desactive_with_no_bomb_left_still_spends_one(self):
        # Seed 1: the first desactive leaves no bomb on the board.
        with start(0, seed=1, mixed=5) as game:
            press(game, "middle")
            self.assertIn("desactivarBombas", effects(game))
            self.assertEqual(text_of(game, "power middle count"), "4")
            # For its second no button reacts.
            press(game, "atomize")
            self.assertNotIn("activarMagia", effects(game))
            game.step(1500)
            self.assertNotIn("bomba", [k for k, _, _ in board(game).values()])
            press(game, "middle")
            self.assertEqual(text_of(game, "power middle count"), "3")
            self.assertEqual(spends(game), [FIRST_USE, "GASTA DESACTIVE", "GASTA DESACTIVE"])

    def test_mixed_keeps_all_36_pieces_and_their_kinds_and_spends_no_move(self):
        with start(1, mixed=1, movimiento=20) as game:
            before = board(game)
            press(game, "middle")
            self.assertEqual(effects(game)[-1], "activarMixed")
            game.step(1500)
            after = board(game)
            self.assertEqual(len(after), 36)
            self.assertEqual(collections.Counter(k for k, _, _ in after.values()),
                             collections.Counter(k for k, _, _ in before.values()))
            self.assertNotEqual(after, before)
            self.assertEqual(text_of(game, "budget"), "20")
            self.assertEqual(spends(game), [FIRST_USE, "GASTA MIXED"])
            # The last one spent: the button shows its "add" label.
            self.assertIn("+ Buy", game.texts())


class StoreTest(unittest.TestCase):
    def test_stock_zero_opens_the_store_with_the_clock_paused_and_five_bought_there_come_back(self):
        with start(0, atomize=0, total_quobs=600, tiempo=60) as game:
            self.assertIn("+ Buy", game.texts())
            press(game, "atomize")
            self.assertEqual(effects(game), ["buttonFX"])
            game.step(700)
            clock = text_of(game, "budget")
            self.assertEqual(text_of(game, "quobs"), "600 QUOBS")
            game.step(2000)
            self.assertEqual(text_of(game, "budget"), clock, "the clock is paused in the store")
            row = game.find("buy atomize")[0]
            game.tap(max(row["bounds"][0], 0) + 20, row["y"])
            game.step(1100)
            tab = game.find("buy tab atomize")[0]
            self.assertEqual(tab["alpha"], 1)
            game.tap(tab["bounds"][2] - 20, tab["y"])
            self.assertEqual(text_of(game, "buy atomize count"), "5")
            self.assertEqual(text_of(game, "quobs"), "100 QUOBS")
            self.assertEqual(events(game), ["COMPRA ATOMIZE desde el GAME"])
            # One quob short: the two sounds, and the counter shakes.
            counter_x = game.find("quobs body")[0]["x"]
            game.tap(tab["bounds"][2] - 20, tab["y"])
            self.assertEqual(effects(game)[-2:], ["comprarMagias2", "buttonFX"])
            game.step(100)
            self.assertNotEqual(game.find("quobs body")[0]["x"], counter_x, "the counter shakes")
            game.step(500)
            self.assertEqual(game.find("quobs body")[0]["x"], counter_x)
            self.assertEqual(text_of(game, "buy atomize count"), "5")
            resume = game.find("resume")[0]
            game.tap(resume["bounds"][2] - 10, resume["y"])
            game.step(1200)
            self.assertEqual(text_of(game, "power atomize count"), "5")
            self.assertNotIn("+ Buy", game.texts())
            game.step(1000)
            self.assertEqual(int(text_of(game, "budget")), int(clock) - 1, "the clock goes on")


if __name__ == "__main__":
    unittest.main()
