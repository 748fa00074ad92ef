"""The first run through `quobs --headless` from a fresh documents directory: both tutorials, the
nickname and the main menu by taps and typing alone, the registration under the chosen nickname
with a real local ranking service, and the mode tutorial on a mode's first choice."""

import json
import os
import sqlite3
import time
import unittest

from rankd_server import Rankd, service_args
from on_screen import centre, effects, one, tap
from quobs_driver import Game

SPLASH_MS = 1500
FALL_MS = 800  # a piece's or a panel's 700 ms fall, and a frame or two


def piece_ids(game):
    return sorted(o["id"] for o in game.tree() if (o.get("id") or "").startswith("tuto piece "))


def stored(game, column):
    with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
        return db.execute(f"SELECT {column} FROM global").fetchone()[0]


def finish_tutorial1(game):
    game.step(FALL_MS)
    tap(game, "tuto piece 3 3 red")
    game.step(FALL_MS)
    tap(game, "continue")
    game.step(FALL_MS)


def finish_tutorial2(game, first_square="tuto piece 2 5 orange", second_square="tuto piece 5 5 blue"):
    game.step(FALL_MS)
    tap(game, "tuto piece 3 3 red")
    game.step(FALL_MS)
    tap(game, first_square)
    tap(game, second_square)
    game.step(FALL_MS)
    tap(game, "continue")
    game.step(FALL_MS)


def assert_continue_waits_for_the_panel(test, game, here, there):
    """A tap on Continue while its panel still falls is ignored; the next, once it has landed,
    leads from scene here to scene there."""
    tap(game, "continue")
    game.step(FALL_MS)
    test.assertEqual(game.scene(), here)
    tap(game, "continue")
    game.step(FALL_MS)
    test.assertEqual(game.scene(), there)


class FirstRunTest(unittest.TestCase):
    def test_the_whole_first_run_by_taps_registers_the_chosen_nickname(self):
        with Rankd() as rankd, Game(args=service_args(rankd.url)) as game:
            game.step(SPLASH_MS)
            self.assertEqual(game.scene(), "tutorial1")
            self.assertEqual(piece_ids(game), ["tuto piece 3 3 red", "tuto piece 4 3 red"])

            game.step(FALL_MS)
            tap(game, "tuto piece 4 3 red")
            self.assertEqual(effects(game), ["explosion"])
            self.assertEqual(piece_ids(game), [])
            # The panel is still falling: a tap on it does nothing.
            game.step(200)
            tap(game, "continue")
            game.step(FALL_MS)
            self.assertEqual(game.scene(), "tutorial1")
            self.assertIn("Great!", game.texts())
            tap(game, "continue")
            self.assertEqual(effects(game), ["explosion", "buttonFX"])
            game.step(FALL_MS)
            self.assertEqual(game.scene(), "tutorial2")

            finish_tutorial2(game)
            self.assertEqual(game.scene(), "selectnick")
            self.assertEqual(one(game, "nick field")["text"], stored(game, "nick"))

            tap(game, "nick field")
            self.assertEqual(one(game, "nick field")["text"], "")
            game.ok("type Quobsito")
            game.ok("submit")
            self.assertEqual(stored(game, "nick"), "Quobsito")
            assert_continue_waits_for_the_panel(self, game, "selectnick", "mainmenu")
            self.assertEqual(stored(game, "tutorial"), 1)

            # The registration is answered on another thread; give it a few real seconds.
            deadline = time.time() + 10
            while "Quobsito" not in rankd.device_names().values() and time.time() < deadline:
                game.step(100)
                time.sleep(0.05)
            self.assertIn("Quobsito", rankd.device_names().values())
            registrations = [json.loads(r["body"]) for r in game.ok("requests")["requests"]
                             if r["url"].endswith("/quobs/device/register")]
            self.assertEqual(registrations[-1]["username"], "Quobsito")

    def test_an_edit_left_open_when_continue_is_released_is_what_gets_registered(self):
        with Game() as game:
            game.step(SPLASH_MS)
            game.ok("goto selectnick")
            game.step(FALL_MS)
            tap(game, "nick field")
            game.ok("type Ника")
            # Continue ends the edit before the registration is composed.
            x, y = centre(game, "continue")
            game.ok(f"down {x} {y}")
            game.ok(f"up {x} {y}")
            registrations = [json.loads(r["body"]) for r in game.ok("requests")["requests"]
                             if r["url"].endswith("/quobs/device/register")]
            self.assertEqual(registrations[-1]["username"], "Ника")
            self.assertEqual(stored(game, "nick"), "Ника")

    def test_continue_without_touching_the_field_registers_the_stored_nickname(self):
        with Game() as game:
            game.step(SPLASH_MS)
            game.ok("goto selectnick")
            game.step(FALL_MS)
            tap(game, "continue")
            registrations = [json.loads(r["body"]) for r in game.ok("requests")["requests"]
                             if r["url"].endswith("/quobs/device/register")]
            # One from the loading scene, one from Continue.
            self.assertEqual([r["username"] for r in registrations], ["PLAYER", "PLAYER"])
            game.step(FALL_MS)
            self.assertEqual(game.scene(), "mainmenu")

    def test_nickname_field_rules(self):
        # (typed after the field is opened, what the field and the store hold after submit)
        cases = [
            ("", "PLAYER"),
            ("abcdefghijklmno", "abcdefghijkl"),
            ("Александра", "Алекса"),
            ("我的名字很长", "我的名字"),
            ("abcdefghijk我", "abcdefghijk"),
            ("   ", "   "),
            # what the ranking service refuses never reaches the field: invisible and bidi controls
            ("Ana\u200bBel", "AnaBel"),
            ("Eve\u202e\ufeff", "Eve"),
        ]
        for typed, kept in cases:
            with self.subTest(typed=typed), Game() as game:
                game.step(SPLASH_MS)
                game.ok("goto selectnick")
                game.step(FALL_MS)
                self.assertEqual(stored(game, "nick"), "PLAYER")
                tap(game, "nick field")
                if typed:
                    game.ok(f"type {typed}")
                game.ok("submit")
                self.assertEqual(one(game, "nick field")["text"], kept)
                self.assertEqual(stored(game, "nick"), kept)

    def test_a_tap_on_the_panel_ends_the_edit_and_stores_it(self):
        with Game() as game:
            game.step(SPLASH_MS)
            game.ok("goto selectnick")
            game.step(FALL_MS)
            tap(game, "nick field")
            game.ok("type Hat")
            x, y = centre(game, "nick title")
            game.tap(x, y)
            self.assertEqual(stored(game, "nick"), "Hat")
            self.assertEqual(game.scene(), "selectnick")

    def test_closing_during_the_nickname_screen_starts_the_tutorial_again(self):
        with Game() as first:
            first.step(SPLASH_MS)
            finish_tutorial1(first)
            finish_tutorial2(first)
            self.assertEqual(first.scene(), "selectnick")
            self.assertEqual(first.quit(), 0)
            with Game(documents=first.documents) as second:
                second.step(SPLASH_MS)
                self.assertEqual(second.scene(), "tutorial1")


class Tutorial2Test(unittest.TestCase):
    def open(self):
        game = Game()
        game.step(SPLASH_MS)
        finish_tutorial1(game)
        self.assertEqual(game.scene(), "tutorial2")
        game.step(FALL_MS)
        return game

    def test_greyed_pieces_and_red_corners_do_nothing_before_the_first_removal(self):
        with self.open() as game:
            before = piece_ids(game)
            self.assertEqual(sum(i.endswith(" grey") for i in before), 8)
            for piece in ("tuto piece 3 2 grey", "tuto piece 5 3 grey", "tuto piece 2 2 red", "tuto piece 5 5 red"):
                tap(game, piece)
                game.step(100)
            self.assertEqual(piece_ids(game), before)
            self.assertEqual(effects(game), ["explosion", "buttonFX"])  # tutorial1's only

    def test_after_the_reds_the_board_holds_two_squares_and_blue_then_orange_ends_it(self):
        with self.open() as game:
            tap(game, "tuto piece 4 4 red")
            self.assertEqual(effects(game)[-2:], ["explosion", "explosion2"])
            game.step(FALL_MS)
            self.assertEqual(piece_ids(game), sorted(
                [f"tuto piece {i} {j} orange" for i in (2, 3) for j in (4, 5)] +
                [f"tuto piece {i} {j} blue" for i in (4, 5) for j in (4, 5)]))
            tap(game, "tuto piece 4 5 blue")
            tap(game, "tuto piece 3 4 orange")
            self.assertEqual(piece_ids(game), [])
            game.step(FALL_MS)
            self.assertIn("Combo!", game.texts())
            tap(game, "continue")
            game.step(FALL_MS)
            self.assertEqual(game.scene(), "selectnick")

    def test_a_colour_dragged_off_greys_and_comes_back_in_colour(self):
        with self.open() as game:
            tap(game, "tuto piece 3 3 red")
            game.step(FALL_MS)
            x, y = centre(game, "tuto piece 2 5 orange")
            game.ok(f"down {x} {y}")
            game.ok(f"move {x} {y + 150}")
            game.ok(f"up {x} {y + 150}")
            ids = piece_ids(game)
            self.assertEqual(sum(i.endswith(" grey") for i in ids), 4)
            self.assertEqual(sum(i.endswith(" blue") for i in ids), 4)
            game.ok(f"down {x} {y}")
            self.assertEqual(sum(i.endswith(" orange") for i in piece_ids(game)), 4)


class ModeTutorialTest(unittest.TestCase):
    def test_first_choice_of_vud_ovir_shows_two_lines_stores_the_flag_and_starts_its_game(self):
        with Game() as game:
            game.step(SPLASH_MS)
            game.ok("goto mainmenu")
            game.step(1300)
            tap(game, "mode move")
            game.step(300)
            self.assertEqual(game.scene(), "tutomodo")
            # Stored on entry, before anything is pressed.
            self.assertEqual(stored(game, "tuto_move"), 1)
            self.assertEqual(stored(game, "tuto_time"), 0)
            self.assertEqual([o["text"] for o in game.tree() if (o.get("id") or "").startswith("tuto line")],
                             ["VUD-OVIR", "Every removal costs a move"])
            assert_continue_waits_for_the_panel(self, game, "tutomodo", "game")
            self.assertEqual(one(game, "budget")["text"], str(stored(game, "movimiento")))

            game.ok("goto mainmenu")
            game.step(1300)
            tap(game, "mode move")
            game.step(300)
            self.assertEqual(game.scene(), "store")

    def test_vez_ozu_shows_three_lines(self):
        with Game() as game:
            game.step(SPLASH_MS)
            game.ok("goto mainmenu")
            game.step(1300)
            tap(game, "mode time")
            game.step(300 + FALL_MS)
            self.assertEqual(stored(game, "tuto_time"), 1)
            self.assertEqual(len([o for o in game.tree() if (o.get("id") or "").startswith("tuto line")]), 3)


if __name__ == "__main__":
    unittest.main()
