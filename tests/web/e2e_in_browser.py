"""Runs end-to-end test modules (tests/e2e/test_*.py) against the browser build: their Game is the
browser driver's (tests/e2e/browser_driver.py) in place of the desktop one. Only the modules that
touch nothing of the game's but its commands apply (not the ones that read its documents directory
or its log).

Usage: e2e_in_browser.py MODULE... (e.g. test_game test_game_end), with QUOBS_BINARY set for the
modules that ask the desktop program too, and QUOBS_WEB_SITE for another build than build-web/bin."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import browser_driver  # noqa: E402
import quobs_driver  # noqa: E402

# Before the modules import them.
quobs_driver.Game = browser_driver.Game
quobs_driver.GameError = browser_driver.GameError

if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromNames(sys.argv[1:])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
