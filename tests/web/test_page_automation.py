"""The page's automation entry: present only with ?automation=1, answering the desktop's commands
on the virtual clock, with the page's arg= words as the command line."""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import Game, GameError, default_site  # noqa: E402
from page_server import start_page_server  # noqa: E402


def registered_models(game):
    """The model strings of the registrations the game sent."""
    return [json.loads(r["body"])["so"] for r in game.ok("requests")["requests"]
            if r["url"].endswith("/quobs/device/register")]


class PageAutomationTest(unittest.TestCase):
    def test_a_page_without_the_parameter_has_no_entry(self):
        with Game() as game:
            game.browser.open(game.origin + "/")
            self.assertTrue(game.browser.wait_for("window.Module && Module.calledRun", 60))
            # The game runs (its frames come from the browser), with nothing to drive it.
            time.sleep(0.5)
            self.assertEqual(game.browser.evaluate("typeof window.quobsAutomation"), "undefined")
            # The program's own export answers nothing (a null pointer).
            self.assertEqual(game.browser.evaluate("Module._quobs_automation(0)"), 0)
            game.reload()  # back to automation, for close()

    def test_the_clock_moves_only_when_stepped(self):
        with Game() as game:
            time.sleep(1)
            self.assertEqual(game.step(0), 0)
            self.assertIsNone(game.scene())
            self.assertEqual(game.step(3000), 3000)
            time.sleep(1)
            self.assertEqual(game.step(0), 3000)
            self.assertEqual(game.scene(), "tutorial1")

    def test_a_reload_starts_the_program_again_with_the_same_command_line(self):
        with Game(args=["--model", "Reloaded Phone"]) as game:
            game.step(3000)
            game.reload()
            self.assertEqual(game.step(0), 0)
            self.assertEqual(game.step(3000), 3000)
            self.assertEqual(game.scene(), "tutorial1")
            self.assertEqual(registered_models(game), ["Reloaded Phone"])

    def test_answers_as_the_desktop_does(self):
        with Game() as game:
            for line, key in [("bogus", "error"), ("step -1", "error"), ("tap 1", "error"),
                              ("key nosuchkey", "error"), ("scene", "scene"), ("tree", "objects"),
                              ("tap 10 10", "ok"), ("scenes", "scenes")]:
                with self.subTest(line=line):
                    self.assertIn(key, game.send(line))
            # Text after the command word reaches the game as it was typed.
            self.assertEqual(game.send("type  two  blanks"), {"error": "no text field has the focus"})

    def test_the_command_line_comes_from_the_page_address(self):
        # Words with blanks and characters an address escapes arrive whole.
        with Game(args=["--model", "Phone & Model X+1"]) as game:
            game.step(3000)
            self.assertEqual(registered_models(game), ["Phone & Model X+1"])
        with self.assertRaises(GameError):
            with Game(args=["--no-such-option"]):
                pass

    def test_a_page_served_elsewhere_is_driven_the_same(self):
        server, page = start_page_server(default_site())
        try:
            with Game(page=page) as game:
                self.assertIsNone(game.server)
                self.assertEqual(game.step(3000), 3000)
                self.assertEqual(game.scene(), "tutorial1")
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()

    def test_an_exception_nothing_caught_in_the_page_fails_the_game(self):
        game = Game()
        game.browser.evaluate("setTimeout(() => { throw new Error('thrown by the test'); }, 0)")
        game.step(100)
        with self.assertRaisesRegex(GameError, "thrown by the test"):
            game.close()

    def test_after_quit_every_call_is_an_error(self):
        with Game() as game:
            game.step(100)
            self.assertEqual(game.send("quit"), {"ok": True})
            self.assertIn("error", game.send("scene"))


if __name__ == "__main__":
    unittest.main()
