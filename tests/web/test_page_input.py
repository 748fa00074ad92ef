"""The page as a player's device: the first finger is the touch (a second one is not the game's), the
mouse and the keys play as on the desktop, the browser's back button is the game's back key every
time, the language and the model come from the browser, the sound starts at the first touch and
waits while the page is hidden, and the canvas follows the viewport at its device pixels.

Each case drives the page through its automation entry (tests/e2e/browser_driver.py) and compares
with what the desktop's headless game does after the same input (tests/e2e/quobs_driver.py)."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import CONTENT, Game  # noqa: E402
import quobs_driver  # noqa: E402

# The first run's left hat (`tuto piece 3 3 red`), in content units, and when its hats take taps.
HAT = (140, 256)
HAT_ID = "tuto piece 3 3 red"
HATS_IN_MS = 2500
AFTER_TAP_MS = 1500
# Somewhere a second finger touches nothing of the board.
ASIDE = (260, 520)

# The mixed sound leaving the page: SDL's script processor is wrapped so that every buffer it fills
# is measured (how many were asked for, and the loudest sample of the latest ones).
AUDIO_PROBE = """(() => {
  window.quobsAudio = {buffers: 0, peak: 0};
  const make = AudioContext.prototype.createScriptProcessor;
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler.get.call(node),
      set: fill => handler.set.call(node, e => {
        fill(e);
        let peak = 0;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
          for (const v of e.outputBuffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
        quobsAudio.buffers++;
        quobsAudio.peak = Math.max(quobsAudio.peak * 0.9, peak);
      })
    });
    return node;
  };
})()"""
AUDIO_STATE = "(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"

# The page hidden and shown again, as a switch to another tab does (headless Chromium keeps every
# page visible, so the document's own answers are replaced and the event sent).
SET_HIDDEN = """((hidden) => {
  Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
  Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => hidden ? 'hidden' : 'visible'});
  document.dispatchEvent(new Event('visibilitychange'));
})(%s)"""


def canvas_point(game, x, y):
    """Content point (x, y) on the canvas as the page shows it, in CSS pixels."""
    return game.browser.evaluate(f"""(() => {{
      const r = document.getElementById('canvas').getBoundingClientRect();
      const s = Math.min(r.width / {CONTENT[0]}, r.height / {CONTENT[1]});
      return {{x: r.left + (r.width - s * {CONTENT[0]}) / 2 + {x} * s,
               y: r.top + (r.height - s * {CONTENT[1]}) / 2 + {y} * s}};
    }})()""")


def fingers(game, kind, *points):
    """One touch event with the fingers now down, each (id, content x, content y)."""
    touch_points = [dict(canvas_point(game, x, y), id=i) for i, x, y in points]
    game.browser.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch_points})


def mouse(game, kind, x, y, button="left"):
    point = canvas_point(game, x, y)
    game.browser.call("Input.dispatchMouseEvent", dict(point, type=kind, button=button, clickCount=1))


def key(game, name, code, key_code):
    for kind in ("keyDown", "keyUp"):
        game.browser.call("Input.dispatchKeyEvent", {"type": kind, "key": name, "code": code,
                                                     "windowsVirtualKeyCode": key_code})


def ids(objects):
    return {o["id"] for o in objects if o.get("id")}


def desktop_after(commands, args=()):
    """The desktop's visible ids and texts after commands, from the same first start."""
    with quobs_driver.Game(binary=os.environ.get("QUOBS_BINARY"), args=list(args)) as desktop:
        for line in commands:
            desktop.ok(line)
        objects = desktop.tree()
        alert = desktop.send("alert")
    return ids(objects), [o["text"] for o in objects if o.get("text")], alert


class TouchAndKeysTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tapped_ids, cls.tapped_texts, _ = desktop_after([f"step {HATS_IN_MS}", f"tap {HAT[0]} {HAT[1]}",
                                                             f"step {AFTER_TAP_MS}"])
        cls.untapped_ids, _, _ = desktop_after([f"step {HATS_IN_MS + AFTER_TAP_MS}"])
        assert HAT_ID in cls.untapped_ids - cls.tapped_ids, "the desktop's tap takes the hats"

    def assert_hat_taken(self, game, taken=True):
        game.step(AFTER_TAP_MS)
        shown = ids(game.tree())
        self.assertEqual(HAT_ID not in shown, taken, sorted(shown))
        if taken:
            self.assertEqual(shown, self.tapped_ids)

    def test_a_second_finger_down_moving_and_lifted_is_not_the_games(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            fingers(game, "touchStart", (1, *HAT))
            fingers(game, "touchStart", (1, *HAT), (2, *ASIDE))
            fingers(game, "touchMove", (1, *HAT), (2, ASIDE[0] - 100, ASIDE[1] - 200))
            fingers(game, "touchEnd", (1, *HAT))
            fingers(game, "touchEnd")
            self.assert_hat_taken(game)

    def test_the_first_finger_lifted_ends_the_touch_though_a_second_stays(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            fingers(game, "touchStart", (1, *ASIDE))
            fingers(game, "touchStart", (1, *ASIDE), (2, *HAT))
            fingers(game, "touchEnd", (2, *HAT))
            fingers(game, "touchEnd")
            # The hat had only the second finger.
            self.assert_hat_taken(game, taken=False)
            # With both lifted, the next first finger is the touch again.
            fingers(game, "touchStart", (3, *HAT))
            fingers(game, "touchEnd")
            self.assert_hat_taken(game)

    def test_a_cancelled_touch_takes_nothing(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            fingers(game, "touchStart", (1, *HAT))
            fingers(game, "touchCancel")
            self.assert_hat_taken(game, taken=False)

    def test_a_finger_held_past_a_long_press_is_still_the_games_touch(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            fingers(game, "touchStart", (1, *HAT))
            # Past the browser's long press, which it tells by its own clock (about half a second).
            time.sleep(1.5)
            fingers(game, "touchEnd")
            self.assert_hat_taken(game)

    def test_the_left_mouse_button_is_the_touch_and_the_others_are_not(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            # Heard after the page's own listener: whether the browser would open its menu.
            game.browser.evaluate("window.menus = []; addEventListener('contextmenu', e => menus.push(e.defaultPrevented))")
            for button in ("right", "middle"):
                mouse(game, "mousePressed", *HAT, button=button)
                mouse(game, "mouseReleased", *HAT, button=button)
            self.assert_hat_taken(game, taken=False)
            self.assertEqual(game.browser.evaluate("menus"), [True], "the right button opens no browser menu")
            mouse(game, "mouseMoved", *HAT)
            mouse(game, "mousePressed", *HAT)
            mouse(game, "mouseReleased", *HAT)
            self.assert_hat_taken(game)

    def test_the_back_button_is_the_back_key_each_time_and_escape_too(self):
        start = [f"step {HATS_IN_MS}"]
        _, _, exit_alert = desktop_after(start + ["key back", "step 100"])
        self.assertTrue(exit_alert.get("alert"), exit_alert)
        with Game() as game:
            game.step(HATS_IN_MS)
            entries = game.browser.evaluate("history.length")
            # Heard after the page's own listener, which came first.
            game.browser.evaluate("window.backs = 0; addEventListener('popstate', () => backs++)")
            for press in range(2):
                game.browser.evaluate("history.back()")
                self.assertTrue(game.browser.wait_for(f"backs === {press + 1}", 5))
                game.step(100)
                self.assertEqual(game.send("alert"), exit_alert, f"back pressed {press + 1} times")
                # The alert's first button, as the desktop's back key in an alert does.
                self.assertTrue(game.ok("alert-button 1"))
                game.step(100)
                self.assertEqual(game.send("alert").get("alert"), None)
            self.assertEqual(game.browser.evaluate("history.length"), entries, "each back put its entry back")
            key(game, "Escape", "Escape", 27)
            game.step(100)
            self.assertEqual(game.send("alert"), exit_alert)
            # A reload finds the entry there: it does not pile up another.
            game.reload()
            self.assertEqual(game.browser.evaluate("history.length"), entries)


    def test_the_exit_alerts_yes_leaves_the_page_or_says_the_game_ended(self):
        with Game() as game:
            for before in ("the page before it", "nothing before it"):
                with self.subTest(before):
                    game.browser.open("about:blank")
                    self.assertTrue(game.browser.wait_for("location.href === 'about:blank'", 10))
                    # Played as a player plays it, on the browser's frames, not through automation.
                    game.browser.open(game.origin + "/")
                    self.assertTrue(game.browser.wait_for("window.Module && Module.calledRun", 60))
                    if before == "nothing before it":
                        game.browser.call("Page.resetNavigationHistory")
                    time.sleep(HATS_IN_MS / 1000)
                    key(game, "Escape", "Escape", 27)
                    time.sleep(1)
                    # Enter takes the alert's last button: Yes.
                    key(game, "Enter", "Enter", 13)
                    if before == "the page before it":
                        self.assertTrue(game.browser.wait_for("location.href === 'about:blank'", 10))
                    else:
                        self.assertTrue(game.browser.wait_for("!!document.getElementById('ended')", 10))
                        self.assertEqual(game.browser.evaluate("document.querySelector('#ended a').href"),
                                         game.origin + "/")
            game.reload()


class DeviceTest(unittest.TestCase):
    def test_language_country_and_model_come_from_the_browser(self):
        cases = [
            ("Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 Chrome/116.0 Mobile Safari/537.36",
             "pt-PT,pt", "Web Android Pixel 7", "pt-PT", "PT"),
            ("Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148",
             "zh-TW,en", "Web iPhone", "zh-Hant", "TW"),
            ("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36",
             "fr-CA,fr", "Web Linux", "fr", "CA"),
        ]
        with Game() as game:
            for agent, languages, model, language, country in cases:
                with self.subTest(model=model):
                    game.browser.console.clear()
                    game.browser.call("Emulation.setUserAgentOverride", {"userAgent": agent, "acceptLanguage": languages})
                    # A stored language choice comes before the device's: each case is a new player.
                    game.reload(fresh_save=True)
                    line = f'device: model "{model}", language {language}, country {country}'
                    self.assertIn(line, game.browser.console)
                    # The game speaks the language the desktop speaks for it.
                    game.step(HATS_IN_MS)
                    game.tap(*HAT)
                    game.step(AFTER_TAP_MS)
                    _, texts, _ = desktop_after([f"step {HATS_IN_MS}", f"tap {HAT[0]} {HAT[1]}",
                                                 f"step {AFTER_TAP_MS}"], ["--device-language", language])
                    self.assertEqual(game.texts(), texts)


class SoundTest(unittest.TestCase):
    def test_the_sound_starts_at_the_first_touch_and_waits_while_the_page_is_hidden(self):
        with Game() as game:
            game.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": AUDIO_PROBE})
            game.reload()
            game.step(HATS_IN_MS)
            time.sleep(0.5)
            # The browser holds the sound back until a gesture; the game plays on meanwhile.
            self.assertEqual(game.browser.evaluate(AUDIO_STATE), "suspended")
            self.assertEqual(game.browser.evaluate("quobsAudio.buffers"), 0)
            self.assertTrue(any(s.get("channel") for s in game.ok("sounds")["sounds"]), "music was asked for")
            game.touch(*HAT)
            game.step(AFTER_TAP_MS)
            self.assertTrue(game.browser.wait_for(AUDIO_STATE + " === 'running'", 5))
            self.assertTrue(game.browser.wait_for("quobsAudio.peak > 0.01", 5), "the music plays")

            game.browser.evaluate(SET_HIDDEN % "true")
            self.assertTrue(game.browser.wait_for(AUDIO_STATE + " === 'suspended'", 5), "silent while hidden")
            game.step(500)
            game.browser.evaluate(SET_HIDDEN % "false")
            game.step(100)
            self.assertTrue(game.browser.wait_for(AUDIO_STATE + " === 'running'", 5))
            game.browser.evaluate("quobsAudio.peak = 0")
            self.assertTrue(game.browser.wait_for("quobsAudio.peak > 0.01", 5), "the music goes on")

    def test_a_hidden_page_pauses_a_game_as_a_minimised_window_does(self):
        start = ["step 3000", "set modo 1", "goto game", "step 3000"]
        expected, _, _ = desktop_after(start + ["window minimised", "step 100", "window restored", "step 1000"])
        running, _, _ = desktop_after(start + ["step 1100"])
        self.assertNotEqual(expected, running, "the desktop's game pauses")
        with Game() as game:
            for line in start:
                game.ok(line)
            game.browser.evaluate(SET_HIDDEN % "true")
            game.step(100)
            game.browser.evaluate(SET_HIDDEN % "false")
            game.step(1000)
            self.assertEqual(ids(game.tree()), expected)


class CanvasTest(unittest.TestCase):
    def canvas(self, game):
        return game.browser.evaluate("""(() => { const c = document.getElementById('canvas');
          const r = c.getBoundingClientRect();
          return {w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: devicePixelRatio,
                  viewW: innerWidth, viewH: innerHeight}; })()""")

    def test_the_canvas_follows_the_viewport_at_its_device_pixels(self):
        with Game() as game:
            game.step(HATS_IN_MS)
            for width, height, scale in [(390, 844, 3), (844, 390, 3), (1280, 800, 1), (600, 900, 2)]:
                with self.subTest(viewport=(width, height, scale)):
                    game.browser.call("Emulation.setDeviceMetricsOverride",
                                      {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
                    game.step(100)
                    c = self.canvas(game)
                    # The largest box of the game's shape in the viewport, at its device pixels.
                    self.assertAlmostEqual(min(c["viewW"] / c["cssW"], c["viewH"] / c["cssH"]), 1, delta=0.01)
                    self.assertAlmostEqual(c["cssH"] / c["cssW"], CONTENT[1] / CONTENT[0], delta=0.01)
                    self.assertEqual((c["w"], c["h"]), (round(c["cssW"] * scale), round(c["cssH"] * scale)))
                    # The game still lies where the player touches.
                    game.touch(*HAT)
                    game.step(AFTER_TAP_MS)
                    self.assertNotIn(HAT_ID, ids(game.tree()))
                    game.reload()
                    game.step(HATS_IN_MS)


if __name__ == "__main__":
    unittest.main()
