"""The game scene played through `quobs --headless`: bombs, the clock and its bonus, moves,
errors, touches on pieces, pause, the end banner and restart."""

import unittest

from quobs_driver import Game

SPLASH_MS = 1500  # splash, start-up and the loading scene
W, H = 320, 568  # the headless content area


def rest_y(j):
    return 46 * j - 20 + (H - 276) / 2


def start(modo, seed=1, **stored):
    """A game of modo entered right after start-up, with stored values of the global row set
    first (tiempo, movimiento, premio_caja). Returns the driver."""
    game = Game(seed=seed)
    game.step(SPLASH_MS)
    stored.setdefault("premio_caja", 0)
    for field, value in stored.items():
        game.ok(f"set {field} {value}")
    game.ok(f"set modo {modo}")
    game.ok("goto game")
    return game


def first_dealt(find, modo, seeds, **stored):
    """(game, what) for the first of seeds whose game of modo, a second after its entry, gives
    find(game) a result; None when none does. The other games are closed."""
    for seed in seeds:
        game = start(modo, seed=seed, **stored)
        game.step(1000)
        found = find(game)
        if found:
            return game, found
        game.close()
    return None


def board(game):
    """(i, j) -> (kind, x, y) of every live piece, from the "piece I J KIND" ids."""
    cells = {}
    for o in game.tree():
        words = (o.get("id") or "").split()
        if len(words) == 4 and words[0] == "piece":
            cells[(int(words[1]), int(words[2]))] = (words[3], o["x"], o["y"])
    return cells


def neighbours(i, j):
    for di, dj in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        if 1 <= i + di <= 6 and 1 <= j + dj <= 6:
            yield i + di, j + dj


def group_of(cells, start):
    """The cells a release on start removes: its group, or every piece of its colour when the
    group holds a 2 by 2 square."""
    kind = cells[start][0]
    group, todo = {start}, [start]
    while todo:
        for n in neighbours(*todo.pop()):
            if n not in group and cells[n][0] == kind:
                group.add(n)
                todo.append(n)
    combo = any({(i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1)} <= group for i in range(1, 6) for j in range(1, 6))
    if combo:
        group = {c for c, v in cells.items() if v[0] == kind}
    return group


def find_pair(cells):
    for cell in sorted(cells):
        kind = cells[cell][0]
        if kind != "bomba" and any(cells[n][0] == kind for n in neighbours(*cell)):
            return cell
    raise AssertionError("no two neighbours of one colour on the board")


def find_lone(cells):
    for cell in sorted(cells):
        kind = cells[cell][0]
        if kind != "bomba" and all(cells[n][0] != kind for n in neighbours(*cell)):
            return cell
    raise AssertionError("no lone piece on the board")


def text_of(game, object_id):
    found = game.find(object_id)
    return found[0]["text"] if found else None


def countdowns(game):
    """(x, y) of each bomb -> (text, id) of its countdown, read from one tree."""
    objects = game.tree()
    bombs = [(o["x"], o["y"]) for o in objects if (o.get("id") or "").endswith(" bomba")]
    shown = {}
    for o in objects:
        if (o.get("id") or "").startswith("countdown"):
            for bx, by in bombs:
                # The number sits 3 below the bomb's centre.
                if abs(o["x"] - bx) < 1 and abs(o["y"] - by - 3) < 1:
                    shown[(bx, by)] = (o["text"], o["id"])
    return shown


def tap_object(game, object_id):
    found = game.find(object_id)
    if not found:
        raise AssertionError(f"no visible {object_id!r}")
    game.tap(found[0]["x"], found[0]["y"])


def sound_times(game, name):
    return [p["time"] for p in game.ok("sounds")["sounds"] if p["sound"] == name]


class BombTest(unittest.TestCase):
    def test_bomb_shows_ten_after_a_second_turns_dark_red_at_four_and_goes_off_at_eleven(self):
        with start(0, tiempo=60) as game:
            t0 = game.step(0)
            bombs = [c for c, v in board(game).items() if v[0] == "bomba"]
            self.assertTrue(bombs, "the seed deals no bomb")
            # (time after the fall began, number shown, dark red)
            for at, number, dark in ((900, "", False), (1100, "10", False), (6900, "5", False),
                                     (7100, "4", True), (10900, "1", True)):
                game.step(t0 + at - game.step(0))
                shown = countdowns(game)
                self.assertEqual(len(shown), len(bombs), f"bombs at {at} ms")
                for text, oid in shown.values():
                    self.assertEqual(text, number, f"at {at} ms")
                    self.assertEqual(oid == "countdown dark red", dark, f"at {at} ms")
            self.assertEqual(sound_times(game, "explosionBomba"), [])
            game.step(200)
            blasts = sound_times(game, "explosionBomba")
            self.assertEqual(len(blasts), 1)
            self.assertAlmostEqual(blasts[0] - t0, 11000, delta=40)
            # None of the bombs that counted down is left showing a number.
            self.assertFalse([t for t, _ in countdowns(game).values() if t])

    def test_pause_keeps_a_bombs_number_and_the_clock(self):
        with start(0, tiempo=60) as game:
            game.step(3500)
            before = countdowns(game)
            self.assertTrue(before)
            self.assertEqual({t for t, _ in before.values()}, {"8"})
            budget = text_of(game, "budget")
            self.assertEqual(budget, "58")
            tap_object(game, "pause")
            game.step(900)
            self.assertIsNotNone(text_of(game, "restart"))
            game.step(30000)
            tap_object(game, "resume")
            # The board is back after 1000 ms; only then do the clock and the bombs go on.
            game.step(1050)
            self.assertEqual({t for t, _ in countdowns(game).values()}, {"8"})
            self.assertEqual(text_of(game, "budget"), "58")
            game.step(600)
            self.assertEqual({t for t, _ in countdowns(game).values()}, {"7"})
            self.assertEqual(text_of(game, "budget"), "57")


def bomb_over_a_pair(cells):
    """A cell under a bomb in row 5 whose release removes it without touching the bomb's
    neighbours in row 4, so the bomb drops into the bottom row; None when the board has none."""
    for i in range(1, 7):
        if cells[(i, 5)][0] != "bomba" or cells[(i, 6)][0] == "bomba":
            continue
        group = group_of(cells, (i, 6))
        if len(group) >= 2 and all(j == 6 for _, j in group):
            return i, 6
    return None


class BottomRowTest(unittest.TestCase):
    def test_a_bomb_dropping_into_the_bottom_row_is_defused_for_no_points(self):
        dealt = first_dealt(lambda game: bomb_over_a_pair(board(game)), 0, range(1, 40), tiempo=60)
        if dealt is None:
            self.fail("no seed deals a bomb over a bottom-row pair")
        game, under = dealt
        with game:
            cells = board(game)
            removed = len(group_of(cells, under))
            game.tap(cells[under][1], cells[under][2])
            self.assertEqual(text_of(game, "score"), str(removed))
            self.assertEqual(sound_times(game, "desactivarBombas"), [])
            # The bomb falls into the bottom row in 700 ms and is defused when it lands.
            game.step(800)
            self.assertEqual(len(sound_times(game, "desactivarBombas")), 1)
            if cells[(under[0], 4)][0] == "bomba":
                # The column closes over the defused bomb: the one above lands in its turn.
                game.step(700)
                self.assertEqual(len(sound_times(game, "desactivarBombas")), 2)
            self.assertNotEqual(board(game)[under][0], "bomba")
            self.assertEqual(text_of(game, "score"), str(removed), "a defused bomb changes no points")
            self.assertEqual(sound_times(game, "explosionBomba"), [])
            self.assertEqual(len(board(game)), 36)


class ClockTest(unittest.TestCase):
    def test_bonus_seconds_run_first_and_the_game_ends_sixty_five_ticks_after_the_clock_starts(self):
        with start(0, tiempo=60, premio_caja=5) as game:
            self.assertEqual(text_of(game, "bonus"), "+5")
            # The clock starts one second after the entry; read just after each tick.
            game.step(1050)
            shown = []
            for _ in range(5):
                game.step(1000)
                shown.append((text_of(game, "bonus"), text_of(game, "budget")))
            self.assertEqual(shown, [("+4", "60"), ("+3", "60"), ("+2", "60"), ("+1", "60"), ("+0", "60")])
            game.step(250)
            self.assertIsNone(text_of(game, "bonus"), "the label shrinks away and hides")
            for tick in range(6, 65):
                game.step(1000)
                self.assertEqual(text_of(game, "budget"), str(65 - tick), f"tick {tick}")
            self.assertEqual(game.find("final"), [], "no banner before the last tick")
            game.step(1000)
            self.assertEqual(text_of(game, "budget"), "0")
            game.step(600)
            self.assertEqual(game.find("final")[0]["x"], W / 2, "the banner slides to the centre")
            # About 1.4 s in all, then the record check and the evaluation: an untouched board
            # scores 0, no record, and the first game ever unlocks achievement 1.
            game.step(1000)
            self.assertEqual(game.scene(), "logro_conseguido")
            self.assertEqual(text_of(game, "unlocked id"), "1")


class MovesTest(unittest.TestCase):
    def test_twentieth_removal_ends_the_game_on_a_full_board_and_no_touch_acts_afterwards(self):
        with start(1, movimiento=20) as game:
            game.step(1000)
            score = 0
            for move in range(1, 21):
                cells = board(game)
                self.assertFalse([c for c, v in cells.items() if v[0] == "bomba"], "no bombs in VUD-OVIR")
                pair = find_pair(cells)
                score += len(group_of(cells, pair))
                game.tap(cells[pair][1], cells[pair][2])
                self.assertEqual(text_of(game, "score"), str(score), f"removal {move}")
                self.assertEqual(text_of(game, "budget"), str(20 - move), f"removal {move}")
                if move < 20:
                    self.assertEqual(game.find("final"), [])
                    game.step(800)
            # The board was refilled before the banner showed.
            self.assertEqual(len(board(game)), 36)
            game.step(600)
            self.assertEqual(game.find("final")[0]["x"], W / 2)

            # The curtain swallows every touch now: pieces, pause button.
            cells = board(game)
            pair = find_pair(cells)
            game.tap(cells[pair][1], cells[pair][2])
            game.tap(W / 2 + 118, 35)
            game.step(100)
            self.assertEqual(board(game).keys(), cells.keys())
            self.assertEqual({c: v[0] for c, v in board(game).items()}, {c: v[0] for c, v in cells.items()})
            self.assertEqual(text_of(game, "score"), str(score))
            self.assertGreater(game.find("restart")[0]["x"], W, "the pause menu stays out of view")
            # Every picture the game drew was found.
            self.assertNotIn("image not found", game.log())

    def test_error_tap_flashes_blocks_pieces_for_600_ms_and_costs_nothing(self):
        with start(1, movimiento=20) as game:
            game.step(1000)
            cells = board(game)
            lone = find_lone(cells)
            game.tap(cells[lone][1], cells[lone][2])
            self.assertEqual(len(sound_times(game, "error")), 1)
            self.assertEqual(game.find("flash")[0]["alpha"], 0.5)
            pair = find_pair(cells)
            # Blocked: the red flash holds touches on pieces for 600 ms.
            game.step(500)
            game.tap(cells[pair][1], cells[pair][2])
            self.assertEqual((text_of(game, "score"), text_of(game, "budget")), ("0", "20"))
            game.step(150)
            game.tap(cells[pair][1], cells[pair][2])
            self.assertEqual(text_of(game, "score"), str(len(group_of(cells, pair))))
            self.assertEqual(text_of(game, "budget"), "19")

    def test_leaving_the_piece_cancels_and_lifting_over_another_piece_does_nothing(self):
        with start(1, movimiento=20) as game:
            game.step(1000)
            cells = board(game)
            pair = find_pair(cells)
            x, y = cells[pair][1], cells[pair][2]
            far = max(cells, key=lambda c: abs(c[0] - pair[0]) + abs(c[1] - pair[1]))
            fx, fy = cells[far][1], cells[far][2]
            game.ok(f"down {x} {y}")
            game.ok(f"move {fx} {fy}")
            game.ok(f"up {fx} {fy}")
            self.assertEqual((text_of(game, "score"), text_of(game, "budget")), ("0", "20"))
            self.assertEqual({c: v[0] for c, v in board(game).items()}, {c: v[0] for c, v in cells.items()})
            # Off and back on again: the release removes the group.
            game.ok(f"down {x} {y}")
            game.ok(f"move {fx} {fy}")
            game.ok(f"move {x} {y}")
            game.ok(f"up {x} {y}")
            self.assertEqual(text_of(game, "score"), str(len(group_of(cells, pair))))
            self.assertEqual(text_of(game, "budget"), "19")


class PauseMenuTest(unittest.TestCase):
    def test_restart_deals_a_fresh_board_with_score_zero_full_budget_and_the_bonus_left(self):
        with start(0, tiempo=60, premio_caja=5) as game:
            game.step(1000)
            cells = board(game)
            pair = find_pair(cells)
            game.tap(cells[pair][1], cells[pair][2])
            self.assertNotEqual(text_of(game, "score"), "0")
            game.step(2500)  # two bonus seconds spent
            self.assertEqual(text_of(game, "bonus"), "+3")
            tap_object(game, "pause")
            game.step(900)
            tap_object(game, "restart")
            game.step(40)
            self.assertEqual(game.scene(), "game")
            self.assertEqual(text_of(game, "score"), "0")
            self.assertEqual(text_of(game, "budget"), "60")
            self.assertEqual(text_of(game, "bonus"), "+3", "the bonus left stays for the next game")
            fresh = board(game)
            self.assertEqual(len(fresh), 36)
            # Every piece of the new board is still falling in from above.
            self.assertTrue(all(v[2] < rest_y(j) for (i, j), v in fresh.items()))
            game.step(1000)
            self.assertNotEqual({c: v[0] for c, v in board(game).items()}, {c: v[0] for c, v in cells.items()})

    def test_a_pause_before_the_clock_starts_holds_it_back(self):
        with start(0, tiempo=60) as game:
            # The clock would start at 1000 ms and tick first at 2000 ms.
            game.step(950)
            tap_object(game, "pause")
            game.step(10000)
            tap_object(game, "resume")
            # The board is back after 1000 ms; then the rest of the delay (50 ms) and a second.
            game.step(1900)
            self.assertEqual(text_of(game, "budget"), "60")
            game.step(300)
            self.assertEqual(text_of(game, "budget"), "59")

    def test_main_menu_entry_leaves_the_game(self):
        with start(1, movimiento=20) as game:
            game.step(1500)
            tap_object(game, "pause")
            # The entries take touches only once the menu is in place.
            game.step(400)
            tap_object(game, "mainmenu")
            game.step(40)
            self.assertEqual(game.scene(), "game")
            game.step(500)
            tap_object(game, "mainmenu")
            game.step(40)
            self.assertEqual(game.scene(), "mainmenu")


if __name__ == "__main__":
    unittest.main()
