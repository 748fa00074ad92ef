"""No silent failure: the game in a real window (under its own Xvfb, so the desktop's helper
programs are really started) with a PATH that holds only stand-in openers, or none. A share, the
support mail, the rating and the FAQ that no program can take tell the player so in the game's
own alert, in the player's language; a share's reward (achievement 26 or 27) is paid only once a
program took the share, and then once."""

import json
import os
import shutil
import sqlite3
import tempfile
import unittest

from on_screen import wait_for
from quobs_driver import Game
from rankd_server import closed_port_url, service_args
from xvfb import Xvfb

W = 320
HERE = os.path.dirname(os.path.abspath(__file__))
LANG = os.path.join(HERE, "..", "..", "resources", "lang")
MISSING = [t for t in ("Xvfb",) if not shutil.which(t)]


def opener_texts(file_name="lng_eng.json"):
    with open(os.path.join(LANG, file_name), encoding="utf-8") as f:
        return json.load(f)["opener"]


def premio(logro_id):
    with open(os.path.join(LANG, "lng_eng.json"), encoding="utf-8") as f:
        return json.load(f)["archivements"][logro_id - 1]["premio"]


@unittest.skipIf(MISSING, "Xvfb not installed (tools/install_deps.sh installs it)")
class Openers(unittest.TestCase):
    def setUp(self):
        self.xvfb = Xvfb()
        self.home = tempfile.TemporaryDirectory(prefix="quobs-openers-")
        self.bin = os.path.join(self.home.name, "bin")
        os.mkdir(self.bin)
        # Nothing else on the PATH: the desktop's own openers are never found.
        self.env = self.xvfb.game_env(os.path.join(self.home.name, "config"), PATH=self.bin)
        self.games = []

    def tearDown(self):
        for game in self.games:
            game.close()
        self.xvfb.stop()
        self.home.cleanup()

    def opener(self, name, exit_code):
        """A stand-in for name that notes each call's arguments, then exits with exit_code."""
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{path}.calls"\nexit {exit_code}\n')
        os.chmod(path, 0o755)
        return path + ".calls"

    def start(self, *args):
        game = Game(env=self.env, window=True, args=[*service_args(closed_port_url()), *args])
        self.games.append(game)
        game.step(1500)
        game.ok("set tutorial 1")
        return game

    def stored(self, game, sql):
        with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
            return db.execute(sql).fetchone()[0]

    def tap_id(self, game, object_id):
        x0, y0, x1, y1 = game.find(object_id)[0]["bounds"]
        game.tap((max(x0, 0) + min(x1, W)) / 2, (y0 + y1) / 2)

    def share_record(self, game, score):
        """A game of score that sets a new record, and its record shared from the record screen."""
        game.ok("set modo 1")
        game.ok(f"set puntosPartida {score}")
        game.ok("goto pasarela_intermedia_record")
        game.step(1500)
        self.assertEqual(game.scene(), "record_conseguido")
        self.tap_id(game, "share")

    def alert_after(self, game):
        """The alert the request ends in, once the helper had time to settle (None if none)."""
        wait_for(game, lambda: game.ok("alert")["alert"] is not None, seconds=3)
        return game.ok("alert")["alert"]

    def test_a_share_no_program_takes_alerts_and_pays_nothing(self):
        texts = opener_texts()
        for case, exit_code in (("no mail program on the path", None), ("a mail program that fails", 3)):
            with self.subTest(case):
                if exit_code is not None:
                    calls = self.opener("xdg-email", exit_code)
                game = self.start()
                self.share_record(game, 42)
                alert = self.alert_after(game)
                self.assertEqual(alert, {"title": texts["mail_title"], "message": texts["mail"],
                                         "buttons": [texts["ok"]]})
                # Drawn by the game in its own look, over the record screen.
                self.assertEqual(game.find("alert title")[0]["text"], texts["mail_title"])
                if exit_code is not None:
                    with open(calls) as f:
                        self.assertIn("record.jpg", f.read(), "the image was handed over")
                game.ok("alert-button 1")
                self.assertEqual(self.stored(game, "SELECT compartir_record FROM global"), 0)
                # The next game's evaluation pays no share reward.
                self.tap_id(game, "continue")
                game.step(300)
                self.assertEqual(self.stored(game, "SELECT block FROM logros WHERE id = 26"), 0)

    def test_a_share_a_program_takes_pays_its_reward_once(self):
        calls = self.opener("xdg-email", 0)
        game = self.start()
        quobs = self.stored(game, "SELECT total_quobs FROM global")
        self.share_record(game, 42)
        wait_for(game, lambda: self.stored(game, "SELECT compartir_record FROM global") == 1, seconds=3)
        self.assertEqual(self.stored(game, "SELECT compartir_record FROM global"), 1)
        self.assertIsNone(game.ok("alert")["alert"])
        with open(calls) as f:
            self.assertIn("record.jpg", f.read())
        # The evaluation of this game (achievement 1 and the share's 26), then a second game
        # with a second share, whose evaluation pays only its score.
        self.tap_id(game, "continue")
        game.step(300)
        self.assertEqual(self.stored(game, "SELECT block FROM logros WHERE id = 26"), 1)
        after_first = self.stored(game, "SELECT total_quobs FROM global")
        self.assertEqual(after_first, quobs + 42 + premio(1) + premio(26))
        self.share_record(game, 45)
        game.step(300)
        self.tap_id(game, "continue")
        game.step(300)
        self.assertEqual(self.stored(game, "SELECT total_quobs FROM global"), after_first + 45)

    def test_rating_the_faq_and_the_support_mail_with_no_program_alert_in_the_players_language(self):
        cases = [
            # (language, color, button, opener stand-in, what is missing)
            ("en", 1, "votar btn1", None, "browser"),
            ("fr", 2, "votar btn5", ("xdg-open", 4), "browser"),
            ("ru", 2, "votar btn4", None, "mail"),
            ("zh-Hans", 3, "votar btn6", ("xdg-email", 3), "mail"),
        ]
        files = {"en": "lng_eng.json", "fr": "lng_frances.json", "ru": "lng_ruso.json", "zh-Hans": "lng_chino.json"}
        for language, color, button, stand_in, missing in cases:
            with self.subTest(button=button, language=language):
                for name in ("xdg-open", "xdg-email"):
                    if os.path.exists(os.path.join(self.bin, name)):
                        os.unlink(os.path.join(self.bin, name))
                if stand_in:
                    self.opener(*stand_in)
                game = self.start("--device-language", language)
                game.ok(f"set color {color}")
                game.ok("goto votar")
                game.step(1500)
                self.tap_id(game, button)
                texts = opener_texts(files[language])
                alert = self.alert_after(game)
                self.assertEqual((alert["title"], alert["message"]),
                                 (texts[f"{missing}_title"], texts[missing]))
                game.ok("alert-button 1")
                self.assertEqual(game.scene(), "votar", "the player stays on the page")
                game.close()
                self.games.remove(game)


if __name__ == "__main__":
    unittest.main()
