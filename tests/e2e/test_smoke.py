"""A cheap smoke run: every scene the game registers (its `scenes` command) is entered in every
language and stepped for a few virtual seconds, and no error line may reach the log."""

import unittest

from quobs_driver import Game

LANGUAGES = ["en", "es", "中文", "ru", "de", "pt", "fr"]
# Lines that mean something the player should see is missing or broken.
ERROR_MARKS = ["image not found", "image unreadable", "lenguage:", "read error!", "write error!",
               "open error!", "command failed", "exception", "error:"]


class Smoke(unittest.TestCase):
    def test_every_scene_in_every_language_logs_no_error(self):
        for language in LANGUAGES:
            with self.subTest(language=language), Game(args=["--device-language", language]) as game:
                game.step(1500)
                game.ok("set tutorial 1")
                scenes = game.ok("scenes")["scenes"]
                self.assertIn("mainmenu", scenes)
                for modo in (0, 1):
                    game.ok(f"set modo {modo}")
                    for scene in scenes:
                        game.ok(f"goto {scene}")
                        game.step(3000)
                        self.assertIsNotNone(game.scene())
                        # Tap the middle of the screen: whatever is there must take it quietly.
                        game.tap(160, 284)
                        game.step(1000)
                self.assertEqual(game.quit(), 0)
                log = game.log()
                bad = [line for line in log.splitlines()
                       if any(mark in line.lower() for mark in ERROR_MARKS)]
                self.assertEqual(bad, [], f"{language}: error lines in the log")


if __name__ == "__main__":
    unittest.main()
