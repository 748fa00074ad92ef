"""Closing the game anywhere between a game's end and the mode hub loses nothing and pays nothing
twice. A game of each mode is played to the hub once without interruption; then, many times over,
the same game is played again from the same save and the process is killed (SIGKILL) at a random
moment after the final banner shows, sometimes again during the next start's recovery; a last
start then runs to the hub. The quobs, the game count, the gift-box counter and the unlocks must
be exactly those of the uninterrupted run. The moments are drawn from a fixed seed, so a failure
replays."""

import collections
import concurrent.futures
import os
import random
import shutil
import sqlite3
import sys
import tempfile
import time
import unittest

from quobs_driver import Game
from rankd_server import closed_port_url, service_args
from test_game import board, find_pair

SPLASH_MS = 1500
SEED = 5
KILLS_PER_MODE = 110
W = 320  # the headless content width
SETTLED = ("store", "mainmenu")
ENTRY_STEPS = 15  # steps of 100 ms a screen plays its entry before its continue is pressed


def stored(documents):
    """What a finished game changes that must neither be lost nor counted twice."""
    with sqlite3.connect(os.path.join(documents, "database.db")) as db:
        row = db.execute("SELECT total_quobs, partidas_jugadas, partidas_jugadas_cajas FROM global").fetchone()
        unlocked = tuple(r[0] for r in db.execute("SELECT id FROM logros WHERE block = 1 ORDER BY id"))
        pending = db.execute("SELECT count(*) FROM partida_pendiente").fetchone()[0]
    return {"quobs": row[0], "games": row[1], "box": row[2], "unlocked": unlocked, "pending": pending}


def start(documents):
    return Game(documents=documents, seed=SEED, args=service_args(closed_port_url()))


def make_save(documents, modo):
    """A player past the tutorials whose next game of modo lasts one move or two seconds."""
    with start(documents) as game:
        game.step(SPLASH_MS)
        for field, value in (("tutorial", 1), ("tuto_time", 1), ("tuto_move", 1), ("premio_caja", 0),
                             ("movimiento", 1), ("tiempo", 2)):
            game.ok(f"set {field} {value}")


def continue_tap(game):
    """The command that presses a screen's continue pill, or None while it is not there."""
    found = game.find("continue")
    if not found:
        return None
    x0, y0, x1, y1 = found[0]["bounds"]
    return f"tap {(max(x0, 0) + min(x1, W)) / 2} {(y0 + y1) / 2}"


def to_the_hub(game, send):
    """Steps and presses continue, once a screen's entry has played, until the hub or the main
    menu, sending each command through send(scene, command); the (scene, command) pairs sent, in
    order."""
    sent = []
    scene, shown_for = None, 0
    for _ in range(300):
        now = game.scene()
        if now in SETTLED:
            return sent
        scene, shown_for = now, (shown_for + 1 if now == scene else 0)
        tap = continue_tap(game) if shown_for >= ENTRY_STEPS else None
        command = tap or "step 100"
        send(now, command)
        sent.append((now, command))
        if tap:
            scene = None
    raise AssertionError(f"never reached the hub; stuck on {game.scene()}")


def play_game(game, modo):
    """Plays the save's game of modo to its final banner: one pair removed, then the budget
    runs out. Returns the commands sent."""
    commands = ["step 1500", f"set modo {modo}", "goto game", "step 1500"]
    for command in commands:
        game.ok(command)
    cells = board(game)
    pair = find_pair(cells)
    commands.append(f"tap {cells[pair][1]} {cells[pair][2]}")
    game.ok(commands[-1])
    for _ in range(100):
        if game.find("final"):
            return commands
        commands.append("step 100")
        game.ok("step 100")
    raise AssertionError("the game never ended")


class Killed(Exception):
    pass


def kill_during(game, command, rng):
    """Sends command and kills the process a random moment later, without waiting for it."""
    game.proc.stdin.write((command + "\n").encode())
    game.proc.stdin.flush()
    time.sleep(rng.uniform(0, 0.002))
    game.proc.kill()
    game.proc.wait()


class Trial:
    """The save's game played again from a copy of the save, killed at a random moment of the
    uninterrupted run's way from the banner to the hub; the next start may be killed too, on its
    own way there. Ends with the stored state once a start reached the hub."""

    SECOND_KILL = 0.4  # the share of trials whose first restart is killed as well
    PER_COMMAND = 0.2  # its chance of coming with each command of that restart

    def __init__(self, template, played, flow, rng):
        self.template, self.played, self.flow, self.rng = template, played, flow, rng
        self.kills = []  # the scene each kill came on, the restarts' marked "again"
        self.resumed_on_unlock = False

    def run(self):
        with tempfile.TemporaryDirectory(prefix="quobs-kill-") as documents:
            shutil.copytree(self.template, documents, dirs_exist_ok=True)
            with start(documents) as game:
                for command in self.played:
                    game.ok(command)
                at = self.rng.randrange(len(self.flow))
                for _, command in self.flow[:at]:
                    game.ok(command)
                scene, command = self.flow[at]
                kill_during(game, command, self.rng)
                self.kills.append(scene)
            restarts = 0
            while True:
                killer = restarts == 0 and self.rng.random() < self.SECOND_KILL
                pending = stored(documents)["pending"]
                with start(documents) as game:
                    send = self._sender(game, killer)
                    try:
                        send("start-up", f"step {SPLASH_MS}")
                        if pending and game.scene() == "logro_conseguido":
                            self.resumed_on_unlock = True
                        to_the_hub(game, send)
                    except Killed as killed:
                        self.kills.append(f"{killed.args[0]}, again")
                        restarts += 1
                        continue
                return stored(documents)

    def _sender(self, game, killer):
        def send(scene, command):
            if killer and self.rng.random() < self.PER_COMMAND:
                kill_during(game, command, self.rng)
                raise Killed(scene)
            game.ok(command)
        return send


class CloseAnywhere(unittest.TestCase):
    def test_a_kill_anywhere_from_the_end_banner_to_the_hub_loses_nothing_and_pays_nothing_twice(self):
        workers = max(2, min(8, os.cpu_count() or 2))
        for modo in (0, 1):
            with self.subTest(modo=modo), tempfile.TemporaryDirectory(prefix="quobs-save-") as template:
                make_save(template, modo)
                with tempfile.TemporaryDirectory(prefix="quobs-whole-") as whole:
                    shutil.copytree(template, whole, dirs_exist_ok=True)
                    with start(whole) as game:
                        played = play_game(game, modo)
                        flow = to_the_hub(game, lambda scene, command: game.ok(command))
                    expected = stored(whole)
                self.assertEqual(expected["pending"], 0)
                self.assertGreaterEqual(expected["games"], 1)
                self.assertTrue(expected["unlocked"], "the game unlocks something, so its screens show")
                rng = random.Random(f"{SEED}-{modo}")
                trials = [Trial(template, played, flow, random.Random(rng.random())) for _ in range(KILLS_PER_MODE)]
                with concurrent.futures.ThreadPoolExecutor(workers) as pool:
                    results = list(pool.map(Trial.run, trials))
                table = collections.Counter(scene for t in trials for scene in t.kills)
                print(f"\nmode {modo}: {sum(table.values())} kills, then {expected}", file=sys.stderr)
                for scene, count in sorted(table.items()):
                    print(f"  {count:4d} killed on {scene}", file=sys.stderr)
                self.assertGreaterEqual(sum(table.values()), KILLS_PER_MODE)
                for trial, result in zip(trials, results):
                    self.assertEqual(result, expected, f"after kills on {trial.kills}")
                self.assertTrue(any(t.resumed_on_unlock for t in trials),
                                "some start found the game pending and showed its unlocks")

    def test_games_left_pending_are_all_evaluated_at_the_next_start_oldest_first_and_once(self):
        with tempfile.TemporaryDirectory(prefix="quobs-save-") as documents:
            make_save(documents, 0)
            with start(documents) as game:
                game.step(SPLASH_MS)
                # Two games end, and the program is closed on the second one's record screen.
                for modo, score in ((0, 100), (1, 30)):
                    game.ok(f"set modo {modo}")
                    game.ok(f"set puntosPartida {score}")
                    game.ok("goto pasarela_intermedia_record")
                    game.step(100)
                    self.assertEqual(game.scene(), "record_conseguido")
                game.proc.kill()
                game.proc.wait()
            self.assertEqual(stored(documents)["pending"], 2)
            with start(documents) as game:
                game.step(SPLASH_MS)
                shown = []
                while game.scene() == "logro_conseguido":
                    game.step(100 * ENTRY_STEPS)
                    shown.append(next(o["text"] for o in game.tree() if o.get("id") == "unlocked id"))
                    game.ok(continue_tap(game))
                    game.step(300)
                self.assertEqual(game.scene(), "store")
            # The first game of 100 unlocks 1, 6 and 7; the second, of 30, nothing more.
            self.assertEqual(shown, ["1", "6", "7"])
            self.assertEqual(stored(documents), {"quobs": 300 + 100 + 30 + 50 + 50 + 150, "games": 2, "box": 9,
                                                 "unlocked": (1, 6, 7), "pending": 0})


if __name__ == "__main__":
    unittest.main()
