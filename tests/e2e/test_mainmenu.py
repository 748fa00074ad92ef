"""The main menu through `quobs --headless`: the first visit, the mode choice, the menu."""

import unittest

from on_screen import effects
from quobs_driver import Game

SPLASH_MS = 1500
MODE_EVENTS = ("Modo VEZ-OZU", "Modo VUD-OVIR")


def open_menu(**stored):
    """The main menu entered after start-up, with stored values of the global row set first."""
    game = Game()
    game.step(SPLASH_MS)
    for field, value in stored.items():
        game.ok(f"set {field} {value}")
    game.ok("goto mainmenu")
    return game


def centre(game, object_id):
    found = game.find(object_id)
    if not found:
        raise AssertionError(f"no visible {object_id!r}")
    x0, y0, x1, y1 = found[0]["bounds"]
    # The mode pills run off the screen's edge: aim at the part on screen.
    return (max(x0, 0) + min(x1, 320)) / 2, (y0 + y1) / 2


def events(game):
    return game.ok("events")["events"]


class MainMenuTest(unittest.TestCase):
    def test_first_visit_has_no_menu_button_and_the_next_has_one(self):
        with open_menu(tutorial=0) as game:
            game.step(1300)
            self.assertEqual(game.find("menu"), [])
            # The loading scene now finds the tutorial seen and comes back here.
            game.ok("goto loading")
            game.step(1300)
            self.assertEqual(game.scene(), "mainmenu")
            self.assertEqual(len(game.find("menu")), 1)

    def test_a_mode_button_goes_to_its_tutorial_first_then_to_the_hub(self):
        # (button, stored tutorial flag, event, scene asked for)
        cases = [
            ("mode time", "tuto_time 0", "Modo VEZ-OZU", "tutomodo"),
            ("mode time", "tuto_time 1", "Modo VEZ-OZU", "store"),
            ("mode move", "tuto_move 0", "Modo VUD-OVIR", "tutomodo"),
            ("mode move", "tuto_move 1", "Modo VUD-OVIR", "store"),
        ]
        for button, flag, event, scene in cases:
            with self.subTest(button=button, flag=flag):
                field, value = flag.split()
                with open_menu(tutorial=1, **{field: value}) as game:
                    # Pressed while the entry animation still runs: it acts at once.
                    game.step(100)
                    game.tap(*centre(game, button))
                    self.assertEqual(events(game), [event])
                    self.assertEqual(effects(game), ["buttonFX"])
                    # The screen flies away in 200 ms, then goes on.
                    game.step(300)
                    self.assertEqual(game.scene(), scene)

    def test_a_mode_button_dragged_off_and_released_outside_does_nothing(self):
        with open_menu(tutorial=1) as game:
            game.step(1300)
            log_before = game.log()
            x, y = centre(game, "mode time")
            game.ok(f"down {x} {y}")
            self.assertEqual(game.find("mode time")[0]["alpha"], 0.7)
            game.ok(f"move {x} {y + 200}")
            game.ok(f"up {x} {y + 200}")
            game.step(500)
            self.assertEqual(game.find("mode time")[0]["alpha"], 1)
            self.assertEqual(events(game), [])
            self.assertEqual(effects(game), [])
            self.assertEqual(game.log(), log_before)
            self.assertEqual(game.scene(), "mainmenu")

    def test_open_menu_hides_the_mode_buttons_and_its_entries_lead_on(self):
        with open_menu(tutorial=1) as game:
            game.step(1300)
            # Closed: the entries cannot be pressed (they are not shown).
            self.assertEqual(game.find("menu settings"), [])
            game.tap(*centre(game, "menu"))
            game.step(800)
            self.assertEqual(game.find("mode time"), [])
            self.assertEqual(game.find("mode move"), [])
            self.assertEqual(game.find("menu")[0]["text"], "Exit")
            self.assertEqual(game.find("menu")[0]["y"], 568 - 180)
            # Where the mode buttons stood, nothing answers.
            game.tap(80, 568 / 2 + 50)
            self.assertEqual(events(game), [])
            game.tap(*centre(game, "menu ranking"))
            self.assertEqual(events(game), ["RANKING desde el MAINMENU"])
            game.step(300)
            self.assertEqual(game.scene(), "ranking")

    def test_closing_the_menu_brings_the_mode_buttons_back_where_they_entered(self):
        with open_menu(tutorial=1) as game:
            game.step(1300)
            entered = [o["x"] for o in game.find("mode time") + game.find("mode move")]
            self.assertEqual(entered, [110, 210])
            game.tap(*centre(game, "menu"))
            game.step(800)
            game.tap(*centre(game, "menu"))
            game.step(800)
            self.assertEqual(game.find("menu settings"), [])
            self.assertEqual(game.find("menu")[0]["text"], "Menu")
            self.assertNotIn("image not found", game.log())
            self.assertEqual([o["x"] for o in game.find("mode time") + game.find("mode move")], entered)
            # The pills leave their gap at the centre: a tap just left of it chooses no mode.
            game.tap(158, 568 / 2 + 50)
            self.assertEqual(events(game), [])
            game.tap(*centre(game, "mode move"))
            self.assertEqual(events(game), ["Modo VUD-OVIR"])


if __name__ == "__main__":
    unittest.main()
