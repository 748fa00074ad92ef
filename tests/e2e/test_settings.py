"""The settings, info, feedback and rate-and-share screens through `quobs --headless`."""

import json
import os
import sqlite3
import unittest

from on_screen import effects
from quobs_driver import Game

SPLASH_MS = 1500
# The panel lands 1400 ms after entering and the nickname row opens in 200 ms more.
SETTLED_MS = 1800
RESOURCES = os.path.join(os.environ.get("QUOBS_BUILD_DIR", ""), "bin", "resources")
REGISTER = "/quobs/device/register"


def language(name):
    with open(os.path.join(RESOURCES, name), encoding="utf-8") as f:
        return json.load(f)


def start(game, **stored):
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    for field, value in stored.items():
        game.ok(f"set {field} {value}")


def open_settings(game, **stored):
    start(game, **stored)
    game.ok("goto mainmenu")
    game.step(1300)
    game.ok("goto settings")
    game.step(SETTLED_MS)


def centre(game, object_id):
    found = game.find(object_id)
    if not found:
        raise AssertionError(f"no visible {object_id!r}")
    x0, y0, x1, y1 = found[0]["bounds"]
    # Pills that run off the screen's edge: aim at the part on the screen.
    return (max(x0, 0) + min(x1, 320)) / 2, (max(y0, 0) + min(y1, 568)) / 2


def press(game, object_id):
    game.tap(*centre(game, object_id))


def registrations(game):
    return [r for r in game.ok("requests")["requests"] if r["url"].endswith(REGISTER)]


def ids(game):
    return {o["id"] for o in game.tree() if o.get("id")}


def stored(documents, column):
    with sqlite3.connect(os.path.join(documents, "database.db")) as db:
        return db.execute(f"SELECT {column} FROM global").fetchone()[0]


class SettingsSwitches(unittest.TestCase):
    def test_music_switch_is_silent_with_effects_off_and_effects_on_sounds_once(self):
        with Game() as game:
            open_settings(game, fx=0)
            self.assertIn("settings fx off", ids(game))
            before = effects(game)
            press(game, "settings music")
            game.step(100)
            self.assertIn("settings music off", ids(game))
            self.assertEqual(effects(game), before)
            # Off again: still nothing heard.
            press(game, "settings fx")
            game.step(100)
            self.assertIn("settings fx on", ids(game))
            self.assertEqual(effects(game), before + ["buttonFX"])
            press(game, "settings fx")
            game.step(100)
            self.assertIn("settings fx off", ids(game))
            self.assertEqual(effects(game), before + ["buttonFX"])

    def test_switches_are_stored_at_once_and_shown_on_the_next_visit(self):
        with Game() as game:
            open_settings(game)
            press(game, "settings music")
            press(game, "settings fx")
            game.step(100)
            self.assertEqual((stored(game.documents, "sound"), stored(game.documents, "fx")), (0, 0))
            game.ok("goto mainmenu")
            game.step(300)
            game.ok("goto settings")
            game.step(SETTLED_MS)
            self.assertTrue({"settings music off", "settings fx off"} <= ids(game))


class SettingsNickname(unittest.TestCase):
    def edit(self, game, typed):
        press(game, "settings nick")
        self.assertIn(game.find("settings nick")[0]["text"], ("", None), "editing begins with an empty field")
        if typed:
            game.ok(f"type {typed}")
        game.ok("submit")
        return game.find("settings nick")[0]["text"]

    def test_the_field_keeps_the_rules_of_the_nickname(self):
        # (typed, left in the field and stored)
        cases = [
            ("", "Viejo"),
            ("ABCDEFGHIJKLMNO", "ABCDEFGHIJKL"),
            ("абвгдеёжз", "абвгде"),
            ("   ", "   "),
        ]
        for typed, expected in cases:
            with self.subTest(typed=typed), Game() as game:
                open_settings(game, nick="Viejo")
                sounds_before = effects(game)
                self.assertEqual(self.edit(game, typed), expected)
                # The button sound on submitting, once.
                self.assertEqual(effects(game), sounds_before + ["buttonFX"])
                self.assertEqual(stored(game.documents, "nick"), expected)

    def test_a_thirteenth_character_has_no_effect(self):
        with Game() as game:
            open_settings(game)
            press(game, "settings nick")
            game.ok("type ABCDEFGHIJKL")
            game.ok("type M")
            self.assertEqual(game.find("settings nick")[0]["text"], "ABCDEFGHIJKL")


class SettingsLanguagePanel(unittest.TestCase):
    def test_exit_with_the_panel_open_closes_it_stays_and_still_registers(self):
        with Game() as game:
            open_settings(game)
            press(game, "settings language")
            game.step(700)
            names = [game.find(f"language {n}")[0]["text"] for n in range(1, 8)]
            self.assertEqual(names, ["English", "Español", "中文", "Pусский", "Deutsch", "Português", "Français"])
            sent = len(registrations(game))
            press(game, "back")
            game.step(700)
            self.assertEqual(game.scene(), "settings")
            self.assertEqual(len(registrations(game)), sent + 1)
            # The main panel is back and the names are off the screen.
            x0, _, x1, _ = game.find("settings language")[0]["bounds"]
            self.assertTrue(0 <= x0 and x1 <= 320)
            self.assertGreaterEqual(game.find("language 1")[0]["bounds"][0], 320)
            # Exit now leaves, and registers again.
            press(game, "back")
            game.step(300)
            self.assertEqual(game.scene(), "mainmenu")
            self.assertEqual(len(registrations(game)), sent + 2)

    def test_french_rebuilds_the_settings_and_every_later_screen_and_stays_for_the_next_start(self):
        french = language("lng_frances.json")
        with Game() as game:
            open_settings(game)
            press(game, "settings language")
            game.step(700)
            press(game, "language 7")
            game.step(SETTLED_MS)
            self.assertEqual(game.scene(), "settings")
            self.assertEqual(game.find("settings idioma")[0]["text"], "Français")
            texts = game.texts()
            # The nickname label as the file writes it, its colon after a no-break space.
            for key in ("music", "fx", "nick", "lenguage", "info", "feedback"):
                self.assertIn(french["settings"][key], texts)
            # The main panel is shown, not the language panel.
            self.assertGreaterEqual(game.find("language 1")[0]["bounds"][0], 320)
            press(game, "back")
            game.step(1500)
            self.assertEqual(game.scene(), "mainmenu")
            self.assertIn(french["mainmenu"]["menu"], game.texts())
            game.ok("set modo 1")
            game.ok("goto game")
            game.step(3000)
            game_texts = set(game.texts())
            french_game = {v for section in ("game", "magias") for v in french[section].values()}
            self.assertTrue(any(any(f in t for f in french_game) for t in game_texts), game_texts)
            self.assertEqual(game.quit(), 0)
            documents = game.documents
            self.assertEqual(stored(documents, "lenguaje"), 7)
            with Game(documents=documents, args=["--device-language", "de"]) as again:
                open_settings(again)
                self.assertEqual(again.find("settings idioma")[0]["text"], "Français")


def open_info(game, unlocked=()):
    start(game)
    for n in unlocked:
        game.ok(f"set block {n}")
    game.ok("goto settings")
    game.step(SETTLED_MS)
    press(game, "settings info")
    game.step(300)
    game.step(1500)


def badges(game):
    return {o["id"]: (o["x"], o["y"]) for o in game.tree() if (o.get("id") or "").startswith("info badge ")}


def current_dot(game):
    scales = {o["id"]: o["xScale"] for o in game.tree() if (o.get("id") or "").startswith("info dot ")}
    return max(scales, key=scales.get)


class InfoScreen(unittest.TestCase):
    def test_badges_of_the_unlocked_achievements_up_to_forty(self):
        # (unlocked achievements, badges expected)
        cases = [((), set()), (range(1, 46), {f"info badge {n}" for n in range(1, 41)}),
                 ((3, 41, 45), {"info badge 3"})]
        for unlocked, expected in cases:
            with self.subTest(unlocked=list(unlocked)), Game() as game:
                open_info(game, unlocked)
                self.assertEqual(game.scene(), "info")
                self.assertEqual(set(badges(game)), expected)

    def test_tilt_moves_the_badges_towards_the_lowest_edge_and_they_stay_inside(self):
        with Game() as game:
            open_info(game, range(1, 11))
            # (tilt, the coordinate that must end near its edge)
            for tilt, check in [("1 0", lambda x, y: x > 320 - 7 - 35), ("0 -1", lambda x, y: y < 7 + 35),
                                ("-1 0", lambda x, y: x < 7 + 35)]:
                game.ok(f"tilt {tilt}")
                game.step(4000)
                placed = badges(game)
                near = [b for b, (x, y) in placed.items() if check(x, y)]
                self.assertGreaterEqual(len(near), 3, f"tilt {tilt}: {placed}")
                for x, y in placed.values():
                    self.assertTrue(0 < x < 320 and 0 < y < 568, placed)

    def test_a_swipe_turns_one_card_and_a_swipe_of_two_does_nothing(self):
        with Game() as game:
            open_info(game)
            self.assertEqual(current_dot(game), "info dot 1")
            y = centre(game, "info card 1")[1]
            # (from x, to x, dot afterwards): the previous card from card 1 and swipes of 2 do nothing.
            for x0, x1, dot in [(150, 200, "info dot 1"), (200, 198, "info dot 1"), (200, 197, "info dot 2"),
                                (200, 100, "info dot 3"), (200, 100, "info dot 4"), (200, 100, "info dot 4"),
                                (198, 200, "info dot 4"), (100, 200, "info dot 3")]:
                game.ok(f"down {x0} {y}")
                game.ok(f"move {x1} {y}")
                game.ok(f"up {x1} {y}")
                game.step(400)
                self.assertEqual(current_dot(game), dot, f"{x0} -> {x1}")

    def test_the_first_visit_stores_entra_info_and_leaving_returns_to_settings(self):
        with Game() as game:
            start(game)
            self.assertEqual(stored(game.documents, "entra_info"), 0)
            open_info(game)
            self.assertEqual(stored(game.documents, "entra_info"), 1)
            press(game, "back")
            game.step(300)
            self.assertEqual(game.scene(), "settings")


FEEDBACK_PAGES = {1: ["btn1", "btn2", "btn3"], 2: ["btn4", "btn5"], 3: ["btn6"]}


class FeedbackAndVotar(unittest.TestCase):
    def test_each_choice_opens_its_page_with_its_buttons_and_exit_returns(self):
        english = language("lng_eng.json")["feedback"]
        for color, keys in FEEDBACK_PAGES.items():
            with self.subTest(color=color), Game() as game:
                start(game)
                game.ok("goto settings")
                game.step(SETTLED_MS)
                press(game, "settings feedback")
                game.step(300)
                self.assertEqual(game.scene(), "feedback")
                game.step(1000)
                press(game, f"feedback {color}")
                game.step(300)
                self.assertEqual(game.scene(), "votar")
                game.step(1000)
                found = ids(game)
                self.assertIn(f"votar page {color}", found)
                shown = sorted(i.removeprefix("votar ") for i in found if i.startswith("votar btn"))
                self.assertEqual(shown, keys)
                texts = game.texts()
                for key in keys:
                    self.assertIn(english[key], texts)
                press(game, "back")
                game.step(300)
                self.assertEqual(game.scene(), "feedback")
                game.step(1000)
                self.assertEqual(len(game.find("feedback 1")), 1)
                press(game, "back")
                game.step(300)
                self.assertEqual(game.scene(), "settings")

    def test_the_buttons_ask_the_platform_with_the_build_addresses(self):
        args = ["--web-url", "https://example.org", "--support-email", "help@example.org",
                "--store-page-url", "https://example.org/store"]
        # (model, colour, button, a line the log must hold)
        cases = [
            ("desktop", 1, "votar btn1", "native: open https://example.org/store"),
            ("desktop", 1, "votar btn2", "body= - https://example.org attach="),
            ("iPhone7,2", 1, "votar btn3", "composer"),
            ("desktop", 2, "votar btn4", "subject=Tip for Quobs body= to=help@example.org"),
            ("desktop", 2, "votar btn5", "native: open https://example.org/faq"),
            ("desktop", 3, "votar btn6", "to=help@example.org"),
        ]
        for model, color, button, line in cases:
            with self.subTest(model=model, button=button), Game(args=args + ["--model", model]) as game:
                start(game)
                game.ok(f"set color {color}")
                game.ok("goto votar")
                game.step(1200)
                press(game, button)
                game.step(100)
                self.assertIn(line, game.log())
                self.assertEqual(game.scene(), "votar")
                if button == "votar btn2":
                    self.assertIn("feedbackicon.jpg", game.log())
                if model.startswith("iP"):
                    self.assertIn("no facebook composer", game.log())


if __name__ == "__main__":
    unittest.main()
