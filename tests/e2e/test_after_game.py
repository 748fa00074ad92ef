"""After the game through `quobs --headless`: the record check against a real local ranking
service, the achievement evaluation, the unlocked screens, the achievement list and detail, and
the share action with its image."""

import json
import os
import sqlite3
import subprocess
import unittest

from quobs_driver import Game
from on_screen import wait_for
from rankd_server import Rankd, closed_port_url, service_args
from test_game import board, find_pair, text_of

SPLASH_MS = 1500
W, H = 320, 568  # the headless content area


def open_game(args=(), **stored):
    """A game past start-up with the first-run tutorial seen and stored values set."""
    game = Game(args=list(args))
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    for field, value in stored.items():
        game.ok(f"set {field} {value}")
    return game


def stored(game, column, table="global", where=""):
    with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
        return db.execute(f"SELECT {column} FROM {table} {where}").fetchone()[0]


def unlocked(game):
    with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
        return [row[0] for row in db.execute("SELECT id FROM logros WHERE block = 1 ORDER BY id")]


def end_game(game, modo, **tally):
    """Hands the record check a finished game of modo with the given tally."""
    game.ok(f"set modo {modo}")
    for field, value in tally.items():
        game.ok(f"set {field} {value}")
    game.ok("goto pasarela_intermedia_record")
    game.step(100)


def record_posts(game):
    return [r for r in game.ok("requests")["requests"] if r["url"].endswith("/quobs/record/json/new/")]


def tap_id(game, object_id):
    found = game.find(object_id)
    if not found:
        raise AssertionError(f"no visible {object_id!r}")
    x0, y0, x1, y1 = found[0]["bounds"]
    # Pills run off the screen's edges: aim at the part on screen.
    game.tap((max(x0, 0) + min(x1, W)) / 2, (y0 + y1) / 2)


def assert_went_to_store(test, game):
    """The mode hub is another engineer's screen: until it is registered the attempt is in the log."""
    if "store" in game.ok("scenes")["scenes"]:
        test.assertEqual(game.scene(), "store")
    else:
        test.assertIn("no scene named store", game.log())


class RecordCheck(unittest.TestCase):
    def test_a_tie_is_no_record_and_sends_nothing(self):
        with Rankd() as rankd, open_game(service_args(rankd.url), record_move=120, validar_record=1) as game:
            end_game(game, 1, puntosPartida=120)
            self.assertNotEqual(game.scene(), "record_conseguido")
            self.assertEqual(stored(game, "ultima_move"), 120)
            self.assertEqual(stored(game, "record_move"), 120)
            self.assertEqual(stored(game, "validar_record"), 1)
            self.assertEqual(record_posts(game), [])

    def test_one_above_the_record_stores_submits_and_is_confirmed(self):
        with Rankd() as rankd, open_game(service_args(rankd.url), record_move=120, record_time=7,
                                         ultima_time=5) as game:
            end_game(game, 1, puntosPartida=121)
            self.assertEqual(game.scene(), "record_conseguido")
            self.assertEqual(stored(game, "record_move"), 121)
            self.assertEqual(stored(game, "ultima_move"), 121)
            # The other mode is left alone.
            self.assertEqual((stored(game, "record_time"), stored(game, "ultima_time")), (7, 5))
            posts = record_posts(game)
            self.assertEqual(len(posts), 1)
            body = json.loads(posts[0]["body"])
            self.assertEqual((body["record"], body["mode"]), (121, 1))
            self.assertTrue(wait_for(game, lambda: stored(game, "validar_record") == 1),
                            "the service's success confirms the record")
            with open(os.path.join(game.documents, "device_id")) as f:
                device = f.read().strip()
            listing = rankd.top_ten("move", device)
            self.assertEqual(listing["record"]["record"], 121)
            game.step(1500)
            self.assertEqual(text_of(game, "record value"), "121")
            self.assertEqual(len(record_posts(game)), 1, "one submission only")
            self.assertIn("record", [p["sound"] for p in game.ok("sounds")["sounds"]])

    def test_a_service_that_is_down_leaves_the_record_unconfirmed_and_the_game_goes_on(self):
        with open_game(service_args(closed_port_url()), record_time=10) as game:
            end_game(game, 0, puntosPartida=60)
            self.assertEqual(game.scene(), "record_conseguido")
            self.assertEqual(stored(game, "validar_record"), 0)
            # Long enough for the refused connection to be answered.
            wait_for(game, lambda: "Network error!" in game.log(), seconds=5)
            self.assertEqual(stored(game, "validar_record"), 0)
            self.assertEqual(stored(game, "record_time"), 60)
            game.step(1500)
            tap_id(game, "continue")
            game.step(300)
            # The first game ever: achievement 1, and 6 for a score of 60.
            self.assertEqual(game.scene(), "logro_conseguido")
            self.assertEqual(text_of(game, "unlocked id"), "1")

    def test_a_played_game_ends_in_the_record_check_and_the_evaluation(self):
        with open_game(service_args(closed_port_url()), movimiento=1, premio_caja=0) as game:
            game.ok("set modo 1")
            game.ok("goto game")
            game.step(1500)
            cells = board(game)
            pair = find_pair(cells)
            game.tap(cells[pair][1], cells[pair][2])
            # The one move is spent: the end banner, then a first record against the stored 0.
            self.assertTrue(wait_for(game, lambda: game.scene() == "record_conseguido", seconds=10))
            score = stored(game, "ultima_move")
            self.assertGreaterEqual(score, 2)
            self.assertEqual(stored(game, "record_move"), score)
            game.step(1500)
            tap_id(game, "continue")
            game.step(200)
            self.assertEqual(game.scene(), "logro_conseguido")
            self.assertEqual(stored(game, "partidas_jugadas"), 1)
            self.assertEqual(stored(game, "puntuacion_quobs"), score)
            self.assertIn(1, unlocked(game))


class UnlockedScreens(unittest.TestCase):
    def test_three_unlocks_show_three_screens_and_the_third_continue_leads_to_the_hub(self):
        # The tally handed over counts as a game that ended: its record check submits the new record.
        with open_game(service_args(closed_port_url()), total_quobs=300, partidas_jugadas_cajas=3) as game:
            game.ok("set puntosPartida 100")
            game.ok("goto pasarela_intermedia")
            game.step(100)
            # A first game of 100: achievements 1, 6 and 7, paid with the score.
            self.assertEqual(unlocked(game), [1, 6, 7])
            self.assertEqual(stored(game, "total_quobs"), 300 + 100 + 50 + 50 + 150)
            self.assertEqual(stored(game, "partidas_jugadas"), 1)
            self.assertEqual(stored(game, "partidas_jugadas_cajas"), 4)
            shown = []
            for _ in range(3):
                self.assertEqual(game.scene(), "logro_conseguido")
                game.step(1500)
                shown.append(text_of(game, "unlocked id"))
                tap_id(game, "continue")
                game.step(200)
            self.assertEqual(shown, ["1", "6", "7"])
            assert_went_to_store(self, game)

    def test_no_unlock_goes_to_the_hub_and_still_credits_the_score(self):
        with open_game(service_args(closed_port_url()), total_quobs=300, partidas_jugadas=3) as game:
            game.ok("set puntosPartida 37")
            # Game 4 of a player who already holds achievement 1.
            with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
                db.execute("UPDATE logros SET block = 1 WHERE id = 1")
            game.ok("goto pasarela_intermedia")
            game.step(100)
            self.assertEqual(stored(game, "total_quobs"), 337)
            self.assertEqual(stored(game, "partidas_jugadas"), 4)
            assert_went_to_store(self, game)

    def test_the_reward_badge_is_hidden_for_41_to_45(self):
        for shown_id, badge in ((40, True), (41, False), (45, False)):
            with self.subTest(id=shown_id), open_game() as game:
                game.ok(f"set id_logro_conseguido {shown_id}")
                game.ok("goto logro_conseguido")
                game.step(2000)
                self.assertEqual(text_of(game, "unlocked id"), str(shown_id))
                self.assertEqual(bool(game.find("logro reward")), badge)


class FromTheHub(unittest.TestCase):
    def test_the_record_screen_shows_the_modes_own_record_and_goes_back_to_the_hub(self):
        with open_game(record_move=345, record_time=900) as game:
            game.ok("set modo 1")
            game.ok("goto store")
            game.step(1500)
            tap_id(game, "hub record")
            game.step(1500)
            self.assertEqual(game.scene(), "record_individual")
            self.assertEqual(text_of(game, "record value"), "345")
            tap_id(game, "back")
            game.step(300)
            self.assertEqual(game.scene(), "store")

    def test_the_list_opened_from_the_hub_returns_to_it(self):
        with open_game() as game:
            game.ok("set modo 0")
            game.ok("goto store")
            game.step(1500)
            tap_id(game, "hub logros")
            game.step(1500)
            self.assertEqual(game.scene(), "logros")
            self.assertEqual(list_page(game), 1)
            tap_id(game, "back")
            game.step(800)
            self.assertEqual(game.scene(), "store")


def open_list_from_menu(game):
    """The achievement list through the main menu's entry."""
    game.ok("goto mainmenu")
    game.step(1500)
    tap_id(game, "menu")
    game.step(800)
    tap_id(game, "menu archivements")
    game.step(1500)
    assert game.scene() == "logros", game.scene()


def list_page(game):
    return int(text_of(game, "logro page"))


def swipe(game, x, y, dx):
    game.ok(f"down {x} {y}")
    game.ok(f"move {x + dx / 2} {y}")
    game.ok(f"up {x + dx} {y}")
    game.step(400)


def card_centre(game, logro_id):
    x0, y0, x1, y1 = game.find(f"logro card {logro_id}")[0]["bounds"]
    return (x0 + x1) / 2, (y0 + y1) / 2


class AchievementList(unittest.TestCase):
    def test_the_list_opened_from_the_menu_starts_on_page_1(self):
        with open_game() as game:
            open_list_from_menu(game)
            self.assertEqual(list_page(game), 1)
            swipe(game, 200, 150, -40)
            swipe(game, 200, 150, -40)
            self.assertEqual(list_page(game), 3)
            tap_id(game, "back")
            game.step(800)
            self.assertEqual(game.scene(), "mainmenu")
            open_list_from_menu(game)
            self.assertEqual(list_page(game), 1)

    def test_page_4_detail_back_shows_page_4_and_back_again_returns_to_the_opener(self):
        with open_game() as game:
            open_list_from_menu(game)
            for _ in range(3):
                swipe(game, 200, 150, -40)
            self.assertEqual(list_page(game), 4)
            self.assertEqual(game.find("logro dot 4")[0]["xScale"], 1.2)
            x, y = card_centre(game, 17)
            game.tap(x, y)
            game.step(300)
            self.assertEqual(game.scene(), "logro_individual")
            tap_id(game, "back")
            game.step(1500)
            self.assertEqual(game.scene(), "logros")
            self.assertEqual(list_page(game), 4)
            tap_id(game, "back")
            game.step(800)
            self.assertEqual(game.scene(), "mainmenu")

    def test_a_swipe_of_exactly_the_threshold_does_nothing(self):
        with open_game() as game:
            open_list_from_menu(game)
            # Between two cards: the list's background.
            swipe(game, 200, 182, -2)
            self.assertEqual(list_page(game), 1)
            swipe(game, 200, 182, -2.5)
            self.assertEqual(list_page(game), 2)
            # A second swipe while the list still slides is not taken.
            for _ in range(2):
                game.ok("down 200 182")
                game.ok("up 150 182")
            game.step(400)
            self.assertEqual(list_page(game), 3)
            swipe(game, 200, 182, 40)
            x, y = card_centre(game, 8)
            swipe(game, x, y, 5)
            self.assertEqual((game.scene(), list_page(game)), ("logros", 2))
            swipe(game, x, y, 3)
            self.assertEqual(game.scene(), "logro_individual", "a tap that moved 3 opens the detail")
            self.assertEqual(text_of(game, "logro name"), "High Flyer")

    def test_the_detail_forms(self):
        with open_game(partidas_jugadas=4, nivel_tiempo=3, nivel_movimiento=2) as game:
            with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
                db.execute("UPDATE logros SET block = 1 WHERE id = 1")
            cases = [
                (3, "You have finished 4 games", False),
                (17, "Upgrades bought: 3", False),
                (6, None, False),
                (41, None, False),
                (1, None, True),
            ]
            for logro_id, progress, share in cases:
                with self.subTest(id=logro_id):
                    game.ok(f"set id_logro {logro_id}")
                    game.ok("goto logro_individual")
                    game.step(2000)
                    self.assertEqual(text_of(game, "logro progress"), progress)
                    self.assertEqual(bool(game.find("share")), share)
                    self.assertEqual(bool(game.find("logro description")), not share)
                    self.assertEqual(bool(game.find("logro phrase")), share)
                    game.ok("goto mainmenu")
                    game.step(100)


def probe(path, png=None):
    """Pixel size of an image file decoded by the game's own image library."""
    args = [os.environ["QUOBS_IMAGE_PROBE"], path] + ([png] if png else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def display_scale(game):
    shot = os.path.join(game.documents, "scale.png")
    game.ok(f"shot {shot}")
    return probe(shot)["width"] / W


class Share(unittest.TestCase):
    def test_sharing_two_achievements_overwrites_logro_jpg_with_the_second(self):
        with open_game() as game:
            with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
                db.execute("UPDATE logros SET block = 1 WHERE id IN (1, 7)")
            image = os.path.join(game.documents, "logro.jpg")
            contents = []
            for logro_id in (1, 7):
                game.ok(f"set id_logro {logro_id}")
                game.ok("goto logro_individual")
                game.step(2000)
                tap_id(game, "share")
                game.step(100)
                with open(image, "rb") as f:
                    contents.append(f.read())
                game.ok("goto mainmenu")
                game.step(100)
            self.assertNotEqual(contents[0], contents[1])
            side = round(330 * display_scale(game))
            self.assertEqual(probe(image), {"width": side, "height": side})
            events = game.ok("events")["events"]
            self.assertIn("COMPARTE LOGRO: First Steps", events)
            self.assertIn("COMPARTE LOGRO: Century", events)
            self.assertEqual(stored(game, "compartir_logro"), 1)
            log = game.log()
            self.assertEqual(log.count(f"attach={image}"), 2, "the mail composer opens with the image each time")

    def test_the_record_share_attaches_record_jpg_and_sets_its_flag(self):
        with open_game(service_args(closed_port_url())) as game:
            end_game(game, 1, puntosPartida=42)
            game.step(1500)
            tap_id(game, "share")
            game.step(100)
            image = os.path.join(game.documents, "record.jpg")
            side = round(330 * display_scale(game))
            self.assertEqual(probe(image), {"width": side, "height": side})
            self.assertEqual(stored(game, "compartir_record"), 1)
            self.assertIn("COMPARTE RECORD", game.ok("events")["events"])
            self.assertIn(f"body=New record in Quobs! Can you beat it? - https://quobs.games attach={image}",
                          game.log())

    def test_on_an_ip_device_the_pop_up_slides_up_and_a_missing_service_alerts(self):
        with open_game(["--model", "iPad7,5"]) as game:
            with sqlite3.connect(os.path.join(game.documents, "database.db")) as db:
                db.execute("UPDATE logros SET block = 1 WHERE id = 1")
            game.ok("set id_logro 1")
            game.ok("goto logro_individual")
            game.step(2000)
            panel = lambda: game.find("share panel")[0]["y"]
            self.assertGreater(panel(), H, "the pop-up waits below the screen")
            tap_id(game, "share")
            game.step(600)
            self.assertEqual(panel(), H - 285 / 2)
            self.assertNotIn("mail composer", game.log())
            tap_id(game, "share facebook")
            alert = game.ok("alert")
            self.assertEqual(alert["alert"]["title"], "Cannot send facebook message.")
            game.ok("alert-button 1")
            game.step(100)
            self.assertEqual(panel(), H - 285 / 2, "the pop-up stays up")
            tap_id(game, "share cancel")
            game.step(600)
            self.assertGreater(panel(), H)


if __name__ == "__main__":
    unittest.main()
