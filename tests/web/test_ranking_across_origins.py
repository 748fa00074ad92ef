"""The browser build's ranking over fetch: by default the origin that serves the page; across
origins, the page served by one quobs-rankd (--web-root), the ranking by another on its own port. Allowed (--allow-origin the page's origin),
the game registers, submits its record and lists it on the ranking screen; not allowed, the browser
keeps the answers from the page and the game behaves as with no network. And the client's byte
limit holds in the browser: a listing past it is refused whether its length is announced or not."""
import http.server
import os
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from browser_driver import Game, default_site  # noqa: E402
from on_screen import wait_for  # noqa: E402
from rankd_server import STARTED, Rankd, service_args  # noqa: E402
from test_ranking import SPLASH_MS, centre, device_id, drawn, spinner_shown, texts_in  # noqa: E402

# Answers come over real sockets between the page's frames: generous, as the page's start is.
ANSWER_S = 20


def open_game(page, ranking, **stored):
    """The game in the page served by `page`, pointed at `ranking`, past its start-up, with stored
    values of the global row set."""
    game = Game(page=page.url + "/", args=service_args(ranking.url))
    try:
        game.step(SPLASH_MS)
        game.ok("set tutorial 1")
        for field, value in stored.items():
            game.ok(f"set {field} {value}")
    except BaseException:
        game.close()
        raise
    return game


class RankingAcrossOriginsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Rankd(args=["--web-root", default_site()])

    @classmethod
    def tearDownClass(cls):
        cls.page.stop()

    def test_a_record_from_an_allowed_page_is_stored_and_listed(self):
        with Rankd(args=["--allow-origin", self.page.url]) as ranking, \
                open_game(self.page, ranking, nick="Web", validar_record=0, record_move=120) as game:
            self.assertNotEqual(game.origin, ranking.url)
            me = device_id(game, ranking)
            game.ok("goto ranking")
            # The unconfirmed record goes first, then the lists, all from the page to the other origin.
            self.assertTrue(wait_for(game, lambda: drawn(game, "moves") and drawn(game, "time"), ANSWER_S),
                            game.log())
            tree = game.tree()
            self.assertEqual(texts_in(tree, "ranking moves 1"), ["1.", "Web", "120"])
            self.assertEqual(texts_in(tree, "ranking own moves"), ["1.", "Web", "120"])
            self.assertFalse(spinner_shown(game, "moves"))
            self.assertEqual(ranking.top_ten("move", me)["record"]["record"], 120)
            self.assertEqual(ranking.device_names()[me], "Web")
            sent = game.ok("requests")["requests"]
            self.assertTrue(all(r["url"].startswith(ranking.url + "/") for r in sent if "/quobs/" in r["url"]))
            self.assertNotIn("Network error!", game.log())

    def test_unless_told_otherwise_the_ranking_is_the_origin_serving_the_page(self):
        # As tools/run_web.sh serves it: one quobs-rankd, the page and its ranking.
        with Game(page=self.page.url + "/", closed_port=False) as game:
            game.step(SPLASH_MS)
            device_id(game, self.page)
            sent = [r["url"] for r in game.ok("requests")["requests"]]
            self.assertTrue(sent)
            self.assertTrue(all(url.startswith(self.page.url + "/quobs/") for url in sent), sent)

    def test_a_page_from_an_origin_not_allowed_reads_nothing_and_plays_as_offline(self):
        with Rankd(args=["--allow-origin", "http://elsewhere.test"]) as ranking, \
                open_game(self.page, ranking, validar_record=0, record_move=120) as game:
            game.ok("goto mainmenu")
            game.step(300)
            game.ok("goto ranking")
            # Each answer is kept from the page: the game's lists stay unanswered and say so.
            self.assertTrue(wait_for(game, lambda: game.log().count("Network error!") >= 2, ANSWER_S), game.log())
            game.step(1000)
            self.assertTrue(spinner_shown(game, "moves"))
            self.assertTrue(spinner_shown(game, "time"))
            self.assertFalse(drawn(game, "moves"))
            # The writes need a preflight, which the service refuses: nothing reached its store.
            self.assertEqual(ranking.device_names(), {})
            self.assertNotIn("record", ranking.top_ten("move", "anyone"))
            game.tap(*centre(game, "back"))
            game.step(300)
            self.assertEqual(game.scene(), "mainmenu")


# The game's client takes at most 16 KiB of a ranking answer.
ANSWER_LIMIT = 16 * 1024


def listing(padding):
    """A valid listing of one entry, made `padding` bytes longer by blanks inside the JSON."""
    return ('{"success":true,"records":[{"user":"Far","record":7}]' + " " * padding + "}").encode()


class ListingsService(http.server.ThreadingHTTPServer):
    """A ranking on another origin that lets the page read it and answers listings as told: the time
    list small; the moves list first past the limit with its length announced, then past it in
    chunks with no length said."""

    def close(self):
        self.released.set()
        self.shutdown()
        self.server_close()

    def __init__(self, page_origin, hang=False):
        """hang: every listing is held unanswered instead, until the service is shut down."""
        super().__init__(("127.0.0.1", 0), self.Handler)
        self.page_origin = page_origin
        self.hang = hang
        self.released = threading.Event()
        self.move_lists = 0
        self.url = f"http://127.0.0.1:{self.server_address[1]}"
        threading.Thread(target=self.serve_forever, daemon=True).start()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def _head(self, status, length=None):
            self.send_response(status)
            self.send_header("Access-Control-Allow-Origin", self.server.page_origin)
            self.send_header("Content-Type", "application/json")
            if length is None:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(length))
            self.end_headers()

        def do_OPTIONS(self):
            self.send_response(204)
            self.send_header("Access-Control-Allow-Origin", self.server.page_origin)
            self.send_header("Access-Control-Allow-Methods", "GET, POST")
            self.send_header("Access-Control-Allow-Headers", "Content-Type, Accept")
            self.end_headers()

        def do_POST(self):
            self.rfile.read(int(self.headers.get("Content-Length", 0)))
            body = b'{"success":true}'
            self._head(200, len(body))
            self.wfile.write(body)

        def do_GET(self):
            if self.server.hang:
                self.server.released.wait(60)
                return
            if "/records/time/" in self.path:
                body = listing(100)
                self._head(200, len(body))
                self.wfile.write(body)
                return
            self.server.move_lists += 1
            body = listing(ANSWER_LIMIT + 4000)
            if self.server.move_lists == 1:
                self._head(200, len(body))
                self.wfile.write(body)
                return
            self._head(200)
            for at in range(0, len(body), 4096):
                chunk = body[at:at + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")


class AnswerLimitTest(unittest.TestCase):
    def test_a_listing_past_the_limit_is_refused_announced_or_counted(self):
        with Rankd(args=["--web-root", default_site()]) as page:
            service = ListingsService(page.url)
            STARTED.add(service.url)
            try:
                with open_game(page, service) as game:
                    game.ok("goto ranking")
                    # The small list is drawn; the announced large one is refused.
                    self.assertTrue(wait_for(game, lambda: drawn(game, "time"), ANSWER_S), game.log())
                    self.assertTrue(wait_for(game, lambda: "Network error!" in game.log(), ANSWER_S), game.log())
                    self.assertEqual(texts_in(game.tree(), "ranking time 1"), ["1.", "Far", "7"])
                    self.assertTrue(spinner_shown(game, "moves"))
                    # A finger on the spinner asks again; the list then comes in chunks, as large.
                    x, y = centre(game, "ranking spinner moves")
                    game.ok(f"down {x} {y}")
                    game.ok(f"up {x} {y}")
                    self.assertTrue(wait_for(game, lambda: game.log().count("Network error!") >= 3, ANSWER_S),
                                    game.log())
                    self.assertGreaterEqual(service.move_lists, 3)
                    self.assertTrue(spinner_shown(game, "moves"))
                    self.assertFalse(drawn(game, "moves"))
            finally:
                service.close()


# The client's whole-request limit when a request names none, as on the desktop.
DEFAULT_TIMEOUT_S = 20


class TimeoutTest(unittest.TestCase):
    def test_a_listing_never_answered_fails_at_the_timeout_and_not_before(self):
        with Rankd(args=["--web-root", default_site()]) as page:
            service = ListingsService(page.url, hang=True)
            STARTED.add(service.url)
            try:
                with open_game(page, service) as game:
                    game.ok("goto ranking")
                    started = time.monotonic()
                    failed = lambda: game.log().count("Network error!") >= 2  # noqa: E731
                    self.assertFalse(wait_for(game, failed, DEFAULT_TIMEOUT_S - 3), game.log())
                    self.assertTrue(spinner_shown(game, "moves") and spinner_shown(game, "time"))
                    self.assertTrue(wait_for(game, failed, 10), game.log())
                    self.assertLess(time.monotonic() - started, DEFAULT_TIMEOUT_S + 6)
                    self.assertTrue(spinner_shown(game, "moves"))
            finally:
                service.close()


if __name__ == "__main__":
    unittest.main()
