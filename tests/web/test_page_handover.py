"""What the page hands to the browser: the store page in a new tab, the support mail through its
mailto: address, a share's image to the share sheet where the browser can share files and as a
download where it cannot; each told to the game as taken or not, and one not taken gets the game's
alert. The page's window.open, navigator.share and navigator.canShare are stand-ins put in before
the game loads, which record what they were given and answer as each case says."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import Game  # noqa: E402

STAND_INS = """(() => {
  window.handed = {opened: [], shared: [], downloaded: []};
  window.answers = {open: true, canShareFiles: true, share: null};
  window.open = (url, target) => { handed.opened.push([url, target]); return answers.open ? {} : null; };
  navigator.canShare = data => answers.canShareFiles && !!(data && data.files && data.files.length);
  navigator.share = data => {
    handed.shared.push({text: data.text, files: (data.files || []).map(f => [f.name, f.type, f.size])});
    return answers.share ? Promise.reject(new DOMException('stand-in', answers.share)) : Promise.resolve();
  };
  HTMLAnchorElement.prototype.click = function () {
    handed.downloaded.push([this.download, this.href.split(':')[0]]);
  };
})()"""

STORE_PAGE = "https://play.google.com/store/apps/details?id=games.quobs.app"
NO_BROWSER = "Page not opened"
NO_MAIL = "No mail program"


class HandoverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.game = Game()
        cls.game.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": STAND_INS})
        cls.game.reload()
        cls.game.step(3000)

    @classmethod
    def tearDownClass(cls):
        cls.game.close()

    def press(self, scene_setup, button, answers):
        """What the browser was handed, and the alert shown, after `button` of the scene is pressed."""
        game = self.game
        game.browser.evaluate(f"handed = {{opened: [], shared: [], downloaded: []}}; Object.assign(answers, {answers})")
        for line in scene_setup:
            game.ok(line)
        game.step(1500)
        found = game.find(button)
        self.assertEqual(len(found), 1, f"{button} in {game.scene()}: {sorted(o.get('id') for o in game.tree() if o.get('id'))}")
        [target] = found
        game.tap(target["x"], target["y"])
        game.step(500)
        alert = game.send("alert").get("alert")
        if alert:
            game.ok("alert-button 1")
            game.step(300)
        return game.browser.evaluate("handed"), alert and alert["title"]

    def test_each_request_reaches_the_browser_and_one_not_taken_is_said(self):
        # The page is entered afresh from the question before it, as a player comes to it.
        rate = ["goto feedback", "step 500", "set color 1", "goto votar"]
        mail = ["goto feedback", "step 500", "set color 2", "goto votar"]
        record = ["goto record_individual"]
        nothing = {"opened": [], "shared": [], "downloaded": []}
        feedback_text = " - https://quobs.games"
        cases = [
            ("the store page in a new tab", rate, "votar btn1", "{open: true}",
             dict(nothing, opened=[[STORE_PAGE, "_blank"]]), None),
            ("a blocked pop-up", rate, "votar btn1", "{open: false}",
             dict(nothing, opened=[[STORE_PAGE, "_blank"]]), NO_BROWSER),
            ("the support mail", mail, "votar btn4", "{open: true}",
             dict(nothing, opened=[["mailto:support@quobs.games?subject=Tip%20for%20Quobs", "_blank"]]), None),
            ("the frequent questions", mail, "votar btn5", "{open: true}",
             dict(nothing, opened=[["https://quobs.games/faq", "_blank"]]), None),
            ("a share refused by the browser", rate, "votar btn2", "{canShareFiles: true, share: 'NotAllowedError'}",
             None, NO_MAIL),
            ("a share sheet closed by the player", rate, "votar btn2", "{canShareFiles: true, share: 'AbortError'}",
             None, None),
            ("a browser that cannot share files", rate, "votar btn2", "{canShareFiles: false, share: null}",
             None, None),
            ("the record's image", record, "share", "{canShareFiles: true, share: null}", None, None),
        ]
        for name, setup, button, answers, expected, alert in cases:
            with self.subTest(name):
                handed, shown = self.press(setup, button, answers)
                self.assertEqual(shown, alert)
                if expected is not None:
                    self.assertEqual(handed, expected)
                elif "canShareFiles: false" in answers:
                    self.assertEqual(handed["shared"], [])
                    self.assertEqual(len(handed["downloaded"]), 1, handed)
                    self.assertEqual(handed["downloaded"][0][1], "blob")
                else:
                    self.assertEqual(len(handed["shared"]), 1, handed)
                    [(file_name, file_type, size)] = handed["shared"][0]["files"]
                    self.assertEqual(file_type, "image/png" if file_name.endswith(".png") else "image/jpeg")
                    self.assertGreater(size, 1000, "the image's bytes, not an empty file")
                    if button == "share":
                        self.assertEqual(file_name, "record.jpg")
                    else:
                        self.assertEqual(handed["shared"][0]["text"], feedback_text)
                    self.assertEqual(handed["opened"], [])


if __name__ == "__main__":
    unittest.main()
