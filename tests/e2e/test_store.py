"""The mode hub `store` and its shop panel through `quobs --headless`: the entry and its ready
flag, the score circle, the gift-box rule, the box tier, purchases and upgrades, and the whole
loop from the main menu through a game back to the hub by taps alone."""

import unittest

from on_screen import centre, effects, one, tap
from quobs_driver import Game

SPLASH_MS = 1500
W, H = 320, 568
ENTRY_MS = 1800  # the circle drops (800 ms), then the play control rises (1000 ms)


def open_hub(modo=0, unlocked=(), **stored):
    """The hub of modo entered after start-up, with stored values of the global row set first."""
    game = Game()
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    for field, value in stored.items():
        game.ok(f"set {field} {value}")
    for logro in unlocked:
        game.ok(f"set block {logro}")
    game.ok(f"set modo {modo}")
    game.ok("goto store")
    return game


def text_of(game, object_id):
    return one(game, object_id)["text"]


def events(game):
    return game.ok("events")["events"]


def revisit(game):
    """Leaves the hub and comes back: it is built anew from what is stored."""
    game.ok("goto mainmenu")
    game.step(100)
    game.ok("goto store")
    game.step(ENTRY_MS)


class EntryTest(unittest.TestCase):
    def test_exit_ignores_a_touch_begun_in_the_first_1800_ms_and_answers_after(self):
        with open_hub() as game:
            game.step(1500)
            x, y = centre(game, "hub exit")
            game.ok(f"down {x} {y}")
            game.step(500)
            game.ok(f"up {x} {y}")
            game.step(400)
            self.assertEqual(game.scene(), "store")
            self.assertEqual(effects(game), [])
            tap(game, "hub exit")
            self.assertEqual(effects(game), ["buttonFX"])
            game.step(300)
            self.assertEqual(game.scene(), "mainmenu")

    def test_each_control_leads_to_its_screen_the_record_half_at_once(self):
        # (control, event, scene, ms before the change: the others leave in 200 ms first)
        cases = [("hub record", ["RECORD"], "record_individual", 0),
                 ("hub logros", ["LOGROS desde la STORE"], "logros", 200),
                 ("hub ranking", ["RANKING desde la STORE"], "ranking", 200),
                 ("hub play", [], "game", 200)]
        for control, event, scene, leave_ms in cases:
            with self.subTest(control=control), open_hub() as game:
                game.step(ENTRY_MS)
                tap(game, control)
                self.assertEqual(events(game), event)
                self.assertEqual(effects(game), ["buttonFX"])
                if leave_ms:
                    game.step(leave_ms - 50)
                    self.assertEqual(game.scene(), "store")
                game.step(100)
                self.assertEqual(game.scene(), scene)

    def test_the_circle_shows_the_last_score_and_record_of_the_chosen_mode_only(self):
        stored = dict(ultima_time=120, record_time=345, ultima_move=67, record_move=89)
        for modo, last, best in ((0, "120 QUOBS", "345 QUOBS"), (1, "67 QUOBS", "89 QUOBS")):
            with self.subTest(modo=modo), open_hub(modo, **stored) as game:
                game.step(ENTRY_MS)
                self.assertEqual(text_of(game, "hub last"), last)
                self.assertEqual(text_of(game, "hub best"), best)
                icon = "btn_move_2" if modo else "btn_time_2"
                self.assertTrue(any(icon in (o.get("image") or "") for o in game.tree()))

    def test_the_box_picture_follows_the_unlocked_achievements_among_1_to_40(self):
        # (achievements unlocked, the record whose picture the box shows, the "/40" count)
        cases = [
            (list(range(1, 15)) + [41, 42, 43, 44, 45], "logro_41", "14/40"),
            (list(range(1, 16)), "logro_42", "15/40"),
            (list(range(1, 31)), "logro_45", "30/40"),
        ]
        for unlocked, picture, count in cases:
            with self.subTest(count=count), open_hub(unlocked=unlocked) as game:
                game.step(ENTRY_MS)
                self.assertTrue(one(game, "hub box picture")["image"].endswith(picture + ".png"))
                self.assertIn(count, game.texts())


class GiftBoxTest(unittest.TestCase):
    def test_a_box_touched_too_early_answers_with_the_error_and_the_games_missing_message(self):
        cases = [(9, "Just 1 game left to your gift!"), (0, "Only 10 games left to your gift!"),
                 (7, "Only 3 games left to your gift!")]
        for c, message in cases:
            with self.subTest(c=c), open_hub(partidas_jugadas_cajas=c) as game:
                game.step(ENTRY_MS)
                self.assertEqual(text_of(game, "hub box count"), f"{c}/10")
                self.assertLess(one(game, "hub missing")["bounds"][2], 0, "out of view at the left")
                tap(game, "hub box")
                self.assertEqual(effects(game), ["error"])
                game.step(700)
                self.assertEqual(text_of(game, "hub missing"), message)
                self.assertEqual(one(game, "hub missing")["x"], W / 2)
                game.step(1200)
                self.assertLess(one(game, "hub missing")["bounds"][2], 0, "back out after 500 ms")
                self.assertEqual(game.scene(), "store")

    def test_a_full_box_pulses_and_a_touch_resets_the_counter_and_opens_the_gift_box(self):
        with open_hub(partidas_jugadas_cajas=10, entra_caja=0, partidas_jugadas=23) as game:
            game.step(ENTRY_MS)
            self.assertEqual(text_of(game, "hub box count"), "")
            scales = set()
            for _ in range(6):
                game.step(150)
                scales.add(round(one(game, "hub box picture")["xScale"], 1))
            self.assertGreater(max(scales), 1.5, "the picture grows towards 2 and back")
            tap(game, "hub box")
            self.assertEqual(effects(game), ["buttonFX"])
            self.assertEqual(events(game), ["Entra por primera vez en la caja en la partida numero: 23",
                                            "CAJA REGALO"])
            game.step(300)
            self.assertEqual(game.scene(), "premio_caja")


class ShopTest(unittest.TestCase):
    def test_power_ups_bought_in_a_row_until_the_quobs_run_short(self):
        with open_hub(total_quobs=1100, atomize=2) as game:
            game.step(ENTRY_MS)
            circle_x = one(game, "hub record")["x"]
            tap(game, "shop atomize")
            game.step(1100)
            self.assertGreater(one(game, "hub record")["x"], W, "the score circle is pushed aside")
            for tab in ("shop tab atomize", "shop tab mixed", "shop tab clone"):
                self.assertEqual(one(game, tab)["alpha"], 1, tab)
            counter_x = one(game, "quobs body")["x"]
            for _ in range(3):
                tap(game, "shop tab atomize")
            # The refusal is seen as well as heard: the counter shakes, then rests where it was.
            game.step(100)
            self.assertNotEqual(one(game, "quobs body")["x"], counter_x, "the counter shakes")
            game.step(500)
            self.assertEqual(one(game, "quobs body")["x"], counter_x)
            self.assertEqual(text_of(game, "shop atomize count"), "12")
            self.assertEqual(text_of(game, "quobs"), "100 QUOBS")
            self.assertEqual(events(game), ["COMPRA ATOMIZE desde la STORE"] * 2)
            self.assertEqual(effects(game), ["buttonFX", "comprarMagias2", "comprarMagias2", "comprarMagias2",
                                             "buttonFX"])
            # Touching any of the rows closes all three tabs and brings the circle back.
            tap(game, "shop clone")
            game.step(900)
            self.assertEqual(one(game, "hub record")["x"], circle_x)
            self.assertEqual(one(game, "shop tab mixed")["alpha"], 0)
            # The purchase is stored: a new visit shows it.
            revisit(game)
            self.assertEqual(text_of(game, "shop atomize count"), "12")
            self.assertEqual(text_of(game, "quobs"), "100 QUOBS")

    def test_a_release_on_a_row_while_its_tabs_slide_does_nothing(self):
        with open_hub(total_quobs=0) as game:
            game.step(ENTRY_MS)
            tap(game, "shop atomize")
            game.step(300)
            tap(game, "shop mixed")
            game.step(900)
            self.assertEqual(effects(game), ["buttonFX"])
            self.assertEqual(one(game, "shop tab mixed")["alpha"], 1, "still opening, not closed again")

    def test_desactive_bought_in_time_mode_is_the_mixed_stock_of_moves_mode(self):
        with open_hub(0, total_quobs=1000, mixed=1) as game:
            game.step(ENTRY_MS)
            tap(game, "shop mixed")
            game.step(1100)
            tap(game, "shop tab mixed")
            self.assertEqual(events(game), ["COMPRA DESACTIVE desde la STORE"])
            self.assertEqual(text_of(game, "quobs"), "0 QUOBS")
            game.ok("set modo 1")
            revisit(game)
            self.assertEqual(text_of(game, "shop mixed count"), "6")

    def test_the_last_upgrade_reaches_the_maximum_and_later_touches_only_sound(self):
        with open_hub(1, total_quobs=100000, nivel_movimiento=15, nivel_tiempo=3, movimiento=48) as game:
            game.step(ENTRY_MS)
            spent = game.ok("events")["events"]
            tap(game, "shop upgrade")
            game.step(1100)
            self.assertGreater(one(game, "hub logros")["x"], W * 0.75, "the buttons are pushed aside")
            price = int(text_of(game, "shop tab upgrade price").split()[0])
            tap(game, "shop tab upgrade")
            self.assertEqual(text_of(game, "shop upgrade count"), "50")
            self.assertEqual(text_of(game, "shop tab upgrade price"), "MAXIMO!!")
            self.assertEqual(text_of(game, "quobs"), f"{100000 - price} QUOBS")
            self.assertEqual(events(game)[len(spent):], ["UPGRADE VUD-OVIR NIVEL: 15",
                                                         "COMPRA UPGRADE VUD-OVIR NUMERO: 16"])
            tap(game, "shop tab upgrade")
            self.assertEqual(effects(game)[-2:], ["comprarMagias2", "buttonFX"])
            self.assertEqual(text_of(game, "quobs"), f"{100000 - price} QUOBS")
            revisit(game)
            self.assertEqual(text_of(game, "shop upgrade count"), "50")
            self.assertEqual(text_of(game, "shop tab upgrade price"), "MAXIMO")


class LoopTest(unittest.TestCase):
    def test_main_menu_mode_button_hub_play_game_and_back_to_the_hub_by_taps(self):
        with Game() as game:
            game.step(SPLASH_MS)
            for setting in ("tutorial 1", "tuto_move 1", "movimiento 1", "premio_caja 0"):
                game.ok(f"set {setting}")
            game.ok("goto mainmenu")
            game.step(1300)
            tap(game, "mode move")
            game.step(300)
            self.assertEqual(game.scene(), "store")
            game.step(ENTRY_MS)
            tap(game, "hub play")
            game.step(300)
            self.assertEqual(game.scene(), "game")
            game.step(1500)
            # One removal spends the one move and ends the game.
            pieces = {}
            for o in game.tree():
                words = (o.get("id") or "").split()
                if len(words) == 4 and words[0] == "piece":
                    pieces[(int(words[1]), int(words[2]))] = (words[3], o["x"], o["y"])
            pair = next(c for c in sorted(pieces)
                        if any(pieces.get((c[0] + di, c[1] + dj), ("",))[0] == pieces[c][0]
                               for di, dj in ((1, 0), (0, 1))))
            game.tap(pieces[pair][1], pieces[pair][2])
            game.step(2500)
            # A first game beats the stored record of 0, and unlocks at least achievement 1: each
            # screen's Continue leads on until the hub.
            self.assertEqual(game.scene(), "record_conseguido")
            shown = []
            while game.scene() != "store" and len(shown) < 10:
                shown.append(game.scene())
                game.step(1500)
                tap(game, "continue")
                game.step(300)
            self.assertEqual(game.scene(), "store")
            self.assertEqual(shown[:2], ["record_conseguido", "logro_conseguido"])


if __name__ == "__main__":
    unittest.main()
