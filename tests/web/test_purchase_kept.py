"""A purchase in the browser is kept: bought in the hub's shop through the page's automation entry,
then the page reloaded, or its tab closed and the page opened in a new one, at once, or the whole
browser killed once the page has stored it (when a player would see it), in the same profile; the
hub then shows the quobs paid and the power-ups bought."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import Game  # noqa: E402
from on_screen import one, tap  # noqa: E402

SPLASH_MS = 1500
ENTRY_MS = 1800  # the hub's circle drops, then its play control rises
SHOP_OPEN_MS = 1100
PRICE = 500  # five atomize


def open_shop(game):
    game.step(SPLASH_MS)
    game.ok("set modo 0")
    game.ok("goto store")
    game.step(ENTRY_MS)
    tap(game, "shop atomize")
    game.step(SHOP_OPEN_MS)


def close_tab_and_reopen(game):
    game.browser.reopen("about:blank")
    game.reload()


# The page's copy to IndexedDB has completed: a frame of the page's own loop shows the change only then.
STORED = "!(QuobsDocuments.running || QuobsDocuments.queued)"


def kill_once_stored(game):
    # Nothing tells the page: neither pagehide nor a hidden page starts a copy.
    if not game.browser.wait_for(STORED, 5):
        raise AssertionError("the purchase was never stored")
    game.browser.crash_and_restart()
    game.reload()


class PurchaseKeptTest(unittest.TestCase):
    def test_a_purchase_survives_a_reload_a_closed_tab_and_a_killed_browser(self):
        cases = [("reload", Game.reload), ("tab closed", close_tab_and_reopen),
                 ("browser killed", kill_once_stored)]
        for name, leave in cases:
            with self.subTest(name), Game() as game:
                game.step(SPLASH_MS)
                for field, value in (("tutorial", 1), ("total_quobs", PRICE + 100), ("atomize", 2)):
                    game.ok(f"set {field} {value}")
                open_shop(game)
                tap(game, "shop tab atomize")
                self.assertEqual(one(game, "quobs")["text"], "100 QUOBS")
                # At once: no step, no wait for the page.
                leave(game)
                open_shop(game)
                self.assertEqual(one(game, "quobs")["text"], "100 QUOBS")
                self.assertEqual(one(game, "shop atomize count")["text"], "7")


if __name__ == "__main__":
    unittest.main()
