"""Start-up, the stored state across runs, the back key and the program exit, on the real binary."""

import glob
import json
import os
import signal
import sqlite3
import tempfile
import time
import unittest

from quobs_driver import Game

# The splash waits 500 ms, then fades for 500 ms before the loading scene.
AFTER_SPLASH_MS = 1200


def stored(documents, column):
    with sqlite3.connect(os.path.join(documents, "database.db")) as db:
        return db.execute(f"SELECT {column} FROM global").fetchone()[0]


class StartUp(unittest.TestCase):
    def test_splash_then_loading_in_order(self):
        with Game() as game:
            game.step(100)
            ids = [o["id"] for o in game.tree()]
            self.assertIn("spinner", ids, "the splash spinner shows at once")
            self.assertIsNone(game.scene())
            game.step(600)  # 700 ms: fading, not yet gone
            self.assertIsNone(game.scene())
            spinner = [o for o in game.tree() if o["id"] == "spinner"][0]
            self.assertLess(spinner["alpha"], 0.7)
            game.step(500)
            # The loading scene goes straight on to the first-run tutorial on a fresh start.
            self.assertEqual(game.ok("scene"), {"scene": "tutorial1", "previous": "loading"})
            self.assertNotIn("spinner", [o["id"] for o in game.tree()])

    def test_first_and_second_start_share_the_documents_directory(self):
        with tempfile.TemporaryDirectory() as documents:
            nick = "Zoë \"Q\" O'Brien-Çé"
            with Game(documents=documents, args=["--device-language", "es"]) as first:
                first.step(AFTER_SPLASH_MS)
                self.assertEqual(first.scene(), "tutorial1", "a first start leads to the first-run tutorial")
                first.ok(f"set nick {nick}")
                first.ok("set tutorial 1")
                self.assertEqual(first.quit(), 0)
                log = first.log()
            self.assertIn("File does not exist: " + os.path.join(documents, "database.db"), log)
            self.assertEqual(stored(documents, "lenguaje"), 2, "Spanish chosen from the device and stored")
            self.assertEqual(stored(documents, "nick"), nick)

            # The device now says German: the stored Spanish wins, and nothing is copied again.
            with Game(documents=documents, args=["--device-language", "de"]) as second:
                second.step(AFTER_SPLASH_MS)
                self.assertEqual(second.scene(), "mainmenu", "tutorial done: the main menu is next")
                second.ok("key back")
                alert = second.ok("alert")["alert"]
                second.ok("alert-button 1")
                self.assertEqual(second.quit(), 0)
                log = second.log()
            self.assertIn("File found: " + os.path.join(documents, "database.db"), log)
            self.assertNotIn("File does not exist", log)
            self.assertEqual(alert["buttons"], ["No", "Sí"])
            self.assertEqual(stored(documents, "lenguaje"), 2)
            self.assertEqual(stored(documents, "nick"), nick)

    def test_corrupt_working_copy_is_set_aside_and_the_game_starts(self):
        with tempfile.TemporaryDirectory() as documents:
            garbage = b"this is not a database\x00\xff" * 40
            with open(os.path.join(documents, "database.db"), "wb") as f:
                f.write(garbage)
            with Game(documents=documents) as game:
                game.step(AFTER_SPLASH_MS)
                self.assertEqual(game.scene(), "tutorial1")
                game.ok("set total_quobs 1234")
                self.assertEqual(game.quit(), 0)
            kept = glob.glob(os.path.join(documents, "database.db.corrupt-*"))
            self.assertEqual(len(kept), 1, os.listdir(documents))
            with open(kept[0], "rb") as f:
                self.assertEqual(f.read(), garbage, "the bad file is kept as it was")
            self.assertEqual(stored(documents, "total_quobs"), 1234)

    def test_analytics_key_follows_the_model_string(self):
        for model, prefix in (("iPhone12,1", "QB7I"), ("Pixel 7", "QB7D")):
            with self.subTest(model=model), Game(args=["--model", model]) as game:
                game.step(AFTER_SPLASH_MS)
                with open(os.path.join(game.documents, "analytics.log"), encoding="utf-8") as f:
                    text = f.read()
                self.assertIn("key " + prefix, text)
                self.assertNotIn("QB7IOS4K2M9X8W3T5R1A", text, "the key is never written whole")
                game.quit()


class DeviceRegistration(unittest.TestCase):
    def test_loading_registers_the_device_once_with_the_current_nick(self):
        # Nothing listens on this port: the request fails and the game goes on.
        with Game(args=["--service-url", "http://127.0.0.1:9", "--model", "Pixel 7"]) as game:
            game.step(100)
            game.ok("set nick Ana \"la\" Ñ")
            game.step(AFTER_SPLASH_MS)
            requests = game.ok("requests")["requests"]
            self.assertEqual(len(requests), 1, requests)
            sent = requests[0]
            self.assertEqual((sent["method"], sent["url"]), ("POST", "http://127.0.0.1:9/quobs/device/register"))
            self.assertEqual(sent["headers"].get("Content-Type"), " application/json")
            self.assertEqual(sent["headers"].get("Accept"), "application/json")
            body = json.loads(sent["body"])
            self.assertEqual(body["username"], 'Ana "la" Ñ')
            self.assertEqual(body["so"], "Pixel 7")
            with open(os.path.join(game.documents, "device_id"), encoding="utf-8") as f:
                self.assertEqual(body["deviceID"], f.read().strip())
            self.assertIn("locate", body)
            game.step(2000)
            self.assertEqual(game.scene(), "tutorial1", "a failed registration changes nothing")
            self.assertIn("Network error!", game.log())
            game.quit()


class BackKeyAndExit(unittest.TestCase):
    def test_first_button_keeps_everything(self):
        with Game(args=["--device-language", "en"]) as game:
            game.step(AFTER_SPLASH_MS)
            before = game.tree()
            game.ok("key back")
            alert = game.ok("alert")["alert"]
            self.assertEqual(len(alert["buttons"]), 2)
            self.assertTrue(alert["title"] and alert["message"])
            game.ok("alert-button 1")
            self.assertIsNone(game.ok("alert")["alert"])
            game.step(100)
            self.assertEqual(game.scene(), "tutorial1")
            self.assertEqual([o["id"] for o in game.tree()], [o["id"] for o in before])
            self.assertEqual(game.quit(), 0)
            self.assertIn("FIN", game.log().splitlines())

    def test_the_alert_before_the_language_is_loaded_is_in_english(self):
        with Game(args=["--device-language", "es"]) as game:
            game.step(100)
            game.ok("key back")
            alert = game.ok("alert")["alert"]
            self.assertEqual(alert, {"title": "Exit", "message": "Do you want to leave Quobs?",
                                     "buttons": ["No", "Yes"]})
            game.ok("alert-button 1")
            game.step(AFTER_SPLASH_MS)
            game.ok("key back")
            self.assertEqual(game.ok("alert")["alert"]["buttons"], ["No", "Sí"], "the loaded table from then on")
            game.quit()

    def test_a_huge_step_is_refused_at_once_and_sigterm_ends_the_program(self):
        with Game() as game:
            began = time.monotonic()
            answer = game.send("step 72000000000")
            self.assertLess(time.monotonic() - began, 5)
            self.assertIn("error", answer)
            self.assertEqual(game.step(AFTER_SPLASH_MS), AFTER_SPLASH_MS, "the clock did not move")
            self.assertEqual(game.scene(), "tutorial1", "the game still steps")
            game.proc.send_signal(signal.SIGTERM)
            self.assertEqual(game.proc.wait(timeout=5), 0)
            self.assertIn("FIN", game.log().splitlines())

    def test_second_button_ends_the_program(self):
        with Game() as game:
            game.step(AFTER_SPLASH_MS)
            game.ok("key back")
            game.ok("alert-button 2")
            game.proc.stdin.close()
            self.assertEqual(game.proc.wait(timeout=10), 0)
            self.assertIn("FIN", game.log().splitlines())


if __name__ == "__main__":
    unittest.main()
