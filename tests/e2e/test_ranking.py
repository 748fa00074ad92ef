"""The ranking screen `ranking` against a real local quobs-rankd: the rows drawn from a listing,
the player's own bar, the re-submission of unconfirmed records before any list, a failed
submission, the panel first in view, the swipe and dots, the service down, and the way back."""

import json
import unittest
import urllib.request

from quobs_driver import Game
from on_screen import wait_for
from rankd_server import Rankd, closed_port_url, service_args

SPLASH_MS = 1500
W, H = 320, 568
ENTRY_MS = 600  # the strip rises in 500 ms


def open_game(url, **stored):
    """A game past its start-up, pointed at url, with stored values of the global row set."""
    game = Game(args=service_args(url))
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    stored.setdefault("validar_record", 1)
    for field, value in stored.items():
        game.ok(f"set {field} {value}")
    return game


def device_id(game, rankd):
    """The identifier the game registered with, once the service has stored the registration: a
    registration still on its way would rename the device after a test's own submission."""
    for request in game.ok("requests")["requests"]:
        if request["url"].endswith("/quobs/device/register"):
            device = json.loads(request["body"])["deviceID"]
            if not wait_for(game, lambda: device in rankd.device_names()):
                raise AssertionError("the registration never reached the service")
            return device
    raise AssertionError("no registration sent")


def submit(rankd, device, user, record, mode):
    body = json.dumps({"record": record, "user": user, "mode": mode, "deviceID": device}).encode()
    request = urllib.request.Request(f"{rankd.url}/quobs/record/json/new/", data=body,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=5) as answer:
        assert json.loads(answer.read())["success"]


def one(objects, object_id):
    found = [o for o in objects if o.get("id") == object_id]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} visible objects {object_id!r}")
    return found[0]


def texts_in(objects, object_id):
    """The texts inside the group object_id, left to right."""
    x0, y0, x1, y1 = one(objects, object_id)["bounds"]
    inside = [o for o in objects if o.get("kind") == "text" and x0 <= o["x"] <= x1 and y0 <= o["y"] <= y1]
    return [o["text"] for o in sorted(inside, key=lambda o: o["x"])]


def drawn(game, word):
    return any(o.get("id") == f"ranking {word} 1" for o in game.tree())


def spinner_shown(game, word):
    return any(o.get("id") == f"ranking spinner {word}" for o in game.tree())


def requests(game):
    return game.ok("requests")["requests"]


def listings(game):
    return [r["url"].split("/quobs/records/")[1].split("/")[0] for r in requests(game) if "/quobs/records/" in r["url"]]


def in_view(game, object_id):
    x0, _, x1, _ = one(game.tree(), object_id)["bounds"]
    return 0 <= x0 and x1 <= W


def centre(game, object_id):
    x0, y0, x1, y1 = one(game.tree(), object_id)["bounds"]
    return (x0 + x1) / 2, (y0 + y1) / 2


class ListingTest(unittest.TestCase):
    def test_three_entries_fill_rows_one_to_three_and_the_rest_show_player_and_100(self):
        with Rankd() as rankd, open_game(rankd.url, nick="Yo") as game:
            me = device_id(game, rankd)
            submit(rankd, me, "Yo", 900, 1)
            submit(rankd, "other-1", "Ana", 500, 1)
            submit(rankd, "other-2", "Bo", 300, 1)
            game.ok("goto ranking")
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves") and drawn(game, "time")))
            tree = game.tree()
            self.assertEqual(texts_in(tree, "ranking moves 1"), ["1.", "Yo", "900"])
            self.assertEqual(texts_in(tree, "ranking moves 2"), ["2.", "Ana", "500"])
            self.assertEqual(texts_in(tree, "ranking moves 3"), ["3.", "Bo", "300"])
            for n in range(4, 11):
                self.assertEqual(texts_in(tree, f"ranking moves {n}"), [f"{n}.", "Player", "100"], n)
            # Position 0 is shown as 1.
            self.assertEqual(texts_in(tree, "ranking own moves"), ["1.", "Yo", "900"])
            self.assertFalse(spinner_shown(game, "moves"))
            # The time mode lists nobody and not this player: nickname and dashes.
            self.assertEqual(texts_in(tree, "ranking time 1"), ["1.", "Player", "100"])
            self.assertEqual(texts_in(tree, "ranking own time"), ["-", "Yo", "-"])

    def test_a_nickname_of_twelve_wide_letters_keeps_clear_of_its_score(self):
        with Rankd() as rankd, open_game(rankd.url) as game:
            submit(rankd, "other-1", "WWWWWWWWWWWW", 1000000, 1)
            game.ok("goto ranking")
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves")))
            tree = game.tree()
            x0, y0, x1, y1 = one(tree, "ranking moves 1")["bounds"]
            row = sorted((o for o in tree if o.get("kind") == "text" and x0 <= o["x"] <= x1 and y0 <= o["y"] <= y1),
                         key=lambda o: o["x"])
            self.assertEqual([o["text"] for o in row], ["1.", "WWWWWWWWWWWW", "1000000"])
            self.assertLess(row[1]["bounds"][2], row[2]["bounds"][0], "the name ends before the score")
            self.assertLessEqual(row[2]["bounds"][2], one(tree, "ranking panel moves")["bounds"][2])

    def test_chinese_and_cyrillic_nicknames_are_listed_and_measured_as_written_in_english(self):
        # English writes in Comfortaa, which has no ideographs: the name is measured in the face
        # that writes it, so it still ends before its score and inside the bar.
        with Rankd() as rankd, open_game(rankd.url, nick="小明") as game:
            me = device_id(game, rankd)
            submit(rankd, me, "小明", 50, 1)
            submit(rankd, "other-1", "李小龙", 900, 1)
            submit(rankd, "other-2", "Иван", 800, 1)
            game.ok("goto ranking")
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves")))
            game.step(ENTRY_MS)
            tree = game.tree()
            self.assertEqual(texts_in(tree, "ranking moves 1"), ["1.", "李小龙", "900"])
            self.assertEqual(texts_in(tree, "ranking moves 2"), ["2.", "Иван", "800"])
            self.assertEqual(texts_in(tree, "ranking own moves"), ["3.", "小明", "50"])
            for row in ("ranking moves 1", "ranking own moves"):
                x0, y0, x1, y1 = one(tree, row)["bounds"]
                texts = sorted((o for o in tree if o.get("kind") == "text" and x0 <= o["x"] <= x1 and y0 <= o["y"] <= y1),
                               key=lambda o: o["x"])
                name, score = texts[1]["bounds"], texts[2]["bounds"]
                # Three ideographs at size 16 are about 48 wide; the box glyphs were narrower.
                self.assertGreater(name[2] - name[0], 12 * len(texts[1]["text"]), row)
                self.assertLess(name[2], score[0], row)

    def test_a_confirmed_record_sends_both_listings_and_no_submission(self):
        with Rankd() as rankd, open_game(rankd.url) as game:
            game.ok("goto ranking")
            game.step(100)
            posts = [r for r in requests(game) if r["url"].endswith("/quobs/record/json/new/")]
            self.assertEqual(posts, [])
            self.assertEqual(listings(game), ["move", "time"])


class ResubmissionTest(unittest.TestCase):
    def test_both_records_go_moves_first_and_the_lists_only_after_the_time_record_is_stored(self):
        with Rankd() as rankd, open_game(rankd.url, validar_record=0, record_move=120, record_time=45) as game:
            game.ok("goto ranking")
            game.step(100)
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves") and drawn(game, "time")))
            # The answers come in real time, so a list may already have gone out by the first look:
            # what counts is the order of what was sent. (A refused time record sending no list at
            # all is the test below.)
            sent = [r for r in requests(game) if "/quobs/" in r["url"] and "/register" not in r["url"]]
            records = [r for r in sent if "/quobs/records/" not in r["url"]]
            self.assertEqual([json.loads(r["body"])["mode"] for r in records], [1, 0])
            self.assertEqual([json.loads(r["body"])["record"] for r in records], [120, 45])
            self.assertEqual(sent[:2], records, "no list before both records")
            self.assertEqual(listings(game), ["move", "time"])
            me = device_id(game, rankd)
            self.assertEqual(rankd.top_ten("time", me)["record"]["record"], 45)

    def test_a_refused_time_record_draws_no_panel_and_a_spinner_touch_fetches_its_list(self):
        # The service refuses a negative score: the moves record is stored, the time one is not.
        with Rankd() as rankd, open_game(rankd.url, validar_record=0, record_move=120, record_time=-1) as game:
            game.ok("goto ranking")
            game.step(ENTRY_MS)
            wait_for(game, lambda: False, seconds=1.5)
            self.assertEqual(listings(game), [])
            self.assertTrue(spinner_shown(game, "moves") and spinner_shown(game, "time"))
            self.assertFalse(drawn(game, "moves") or drawn(game, "time"))
            x, y = centre(game, "ranking spinner moves")
            game.ok(f"down {x} {y}")
            self.assertEqual(listings(game), ["move"], "one request for the finger down")
            game.ok(f"up {x} {y}")
            self.assertEqual(listings(game), ["move", "move"], "and one for the lift")
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves")))
            self.assertFalse(drawn(game, "time"))
            self.assertFalse(spinner_shown(game, "moves"))


class ViewTest(unittest.TestCase):
    def test_the_panel_first_in_view_follows_the_mode(self):
        # (stored modo or none, the panel in view, the enlarged dot)
        for modo, panel, dot in ((None, "moves", 1), (1, "moves", 1), (0, "time", 2)):
            with self.subTest(modo=modo), open_game(closed_port_url()) as game:
                if modo is not None:
                    game.ok(f"set modo {modo}")
                game.ok("goto ranking")
                game.step(ENTRY_MS)
                self.assertTrue(in_view(game, f"ranking panel {panel}"))
                tree = game.tree()
                self.assertAlmostEqual(one(tree, f"ranking dot {dot}")["xScale"], 1.2)
                self.assertAlmostEqual(one(tree, f"ranking dot {3 - dot}")["xScale"], 0.8)

    def test_opened_from_the_time_hub_the_time_panel_is_in_view_and_back_returns_there(self):
        with open_game(closed_port_url(), modo=0) as game:
            game.ok("goto store")
            game.step(1800)
            game.tap(*centre(game, "hub ranking"))
            game.step(300)
            self.assertEqual(game.scene(), "ranking")
            game.step(ENTRY_MS)
            self.assertTrue(in_view(game, "ranking panel time"))
            self.assertAlmostEqual(one(game.tree(), "ranking dot 2")["alpha"], 0.7)
            game.tap(*centre(game, "back"))
            game.step(300)
            self.assertEqual(game.scene(), "store")

    def test_a_swipe_longer_than_2_turns_the_panel_and_the_dots_follow_at_once(self):
        # (start x, end x, the panel in view after): d = start - end
        cases = [(200, 198, "moves"), (200, 197, "time"), (200, 198, "time"), (100, 102, "time"), (100, 103, "moves")]
        with open_game(closed_port_url()) as game:
            game.ok("goto ranking")
            game.step(ENTRY_MS)
            for start, end, panel in cases:
                with self.subTest(start=start, end=end):
                    game.ok(f"down {start} 420")
                    game.ok(f"move {end} 420")
                    game.ok(f"up {end} 420")
                    dot = 1 if panel == "moves" else 2
                    self.assertAlmostEqual(one(game.tree(), f"ranking dot {dot}")["xScale"], 1.2)
                    game.step(400)
                    self.assertTrue(in_view(game, f"ranking panel {panel}"))


class FailureTest(unittest.TestCase):
    def test_with_the_service_down_both_spinners_turn_and_back_still_works(self):
        with open_game(closed_port_url()) as game:
            game.ok("goto mainmenu")
            game.step(300)
            game.ok("goto ranking")
            wait_for(game, lambda: False, seconds=1.5)
            self.assertEqual(listings(game), ["move", "time"])
            frames = set()
            for _ in range(4):
                game.step(250)
                frames.add(one(game.tree(), "ranking spinner moves")["frame"])
            self.assertGreater(len(frames), 1, "the spinner turns")
            self.assertTrue(spinner_shown(game, "time"))
            self.assertIn("Network error!", game.log())
            game.tap(*centre(game, "back"))
            game.step(150)
            self.assertEqual(game.scene(), "ranking", "the way out takes 200 ms")
            game.step(150)
            self.assertEqual(game.scene(), "mainmenu")


if __name__ == "__main__":
    unittest.main()
