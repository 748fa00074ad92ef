"""Which ranking a game talks to: a service named in the settings file, the environment or the
command line, each over the one before (with none, its own: test_package)."""

import os
import unittest

from on_screen import wait_for
from quobs_driver import Game
from rankd_server import Rankd

SPLASH_MS = 1500


class RankingAddress(unittest.TestCase):
    def test_the_settings_file_the_environment_and_the_command_line_each_win_over_the_one_before(self):
        with Rankd() as in_file, Rankd() as in_environment, Rankd() as on_command_line:
            cases = [
                ("settings file", {}, [], in_file),
                ("environment", {"QUOBS_SERVICE_URL": in_environment.url}, [], in_environment),
                ("command line", {"QUOBS_SERVICE_URL": in_environment.url}, ["--service-url", on_command_line.url],
                 on_command_line),
            ]
            for name, extra_env, args, chosen in cases:
                with self.subTest(name), Game(closed_port=False, settings={"service-url": in_file.url},
                                              extra_env=extra_env, args=args) as game:
                    game.step(SPLASH_MS)
                    with open(os.path.join(game.documents, "device_id")) as f:
                        device = f.read().strip()
                    self.assertTrue(wait_for(game, lambda: device in chosen.device_names()), game.log())
                    # The one address given serves the listings too.
                    game.ok("set tutorial 1")
                    game.ok("set validar_record 1")
                    game.ok("goto ranking")
                    self.assertTrue(wait_for(game, lambda: game.find("ranking moves 1")), game.log())
                    urls = {r["url"].split("/quobs/")[0] for r in game.ok("requests")["requests"]}
                    self.assertEqual(urls, {chosen.url})
                    self.assertIn(f"ranking: service {chosen.url}, listings {chosen.url}", game.log())
            # Each game registered with the service it was given, and with no other.
            for service in (in_file, in_environment, on_command_line):
                self.assertEqual(len(service.device_names()), 1)

    def test_a_settings_file_that_cannot_be_used_is_named_in_the_log_and_the_game_keeps_its_own_ranking(self):
        with Game(closed_port=False, settings={"service-url": 8765, "colour": "red"}) as game:
            game.step(SPLASH_MS)
            log = game.log()
            self.assertIn("settings.json: service-url is not a string; ignored", log)
            self.assertIn("settings.json: unknown setting colour; ignored", log)
            self.assertIn("ranking: kept in the game", log)


if __name__ == "__main__":
    unittest.main()
