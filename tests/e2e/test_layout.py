"""Texts stay inside the places their screens give them, in all seven languages, read from the
automation tree's bounds: the achievement cards, the unlocked and detail screens' names and the
labels of the share and continue pills, the names on the shop's and the in-game store's rows."""

import unittest

from quobs_driver import Game

SPLASH_MS = 1500
W = 320  # the headless content width
# Device interface-language strings, one for each language file.
LANGUAGES = ("en", "es", "zh-Hans", "ru", "de", "pt", "fr")
LOGROS = range(1, 46)
# Bounds are drawn to half units; a touch of a shared edge is no overlap.
SLACK = 0.5


def open_game(language):
    game = Game(args=["--device-language", language])
    game.step(SPLASH_MS)
    game.ok("set tutorial 1")
    return game


def by_id(game):
    return {o["id"]: o["bounds"] for o in game.tree() if o.get("id")}


def boxes_text(game, object_id):
    found = [o["text"] for o in game.tree() if o.get("id") == object_id]
    return found[0] if found else None


def inside(inner, outer):
    return (inner[0] >= outer[0] - SLACK and inner[2] <= outer[2] + SLACK
            and inner[1] >= outer[1] - SLACK and inner[3] <= outer[3] + SLACK)


def overlap(a, b):
    return (min(a[2], b[2]) - max(a[0], b[0]) > SLACK) and (min(a[3], b[3]) - max(a[1], b[1]) > SLACK)


class AchievementCards(unittest.TestCase):
    """Each card's name, picture or "?", description or phrase and reward lie inside the card
    and clear of one another, locked and unlocked."""

    def check_cards(self, game, language, state):
        boxes = by_id(game)
        for n in LOGROS:
            card = f"logro card {n}"
            self.assertIn(card, boxes)
            parts = {part: boxes[f"{card} {part}"] for part in ("name", "picture", "mark", "text", "reward")
                     if f"{card} {part}" in boxes}
            self.assertIn("name", parts, card)
            self.assertIn("text", parts, card)
            for part, box in parts.items():
                self.assertTrue(inside(box, boxes[card]),
                                f"{language} {state}: {card} {part} {box} leaves the card {boxes[card]}")
            names = list(parts)
            for i, a in enumerate(names):
                for b in names[i + 1:]:
                    self.assertFalse(overlap(parts[a], parts[b]),
                                     f"{language} {state}: {card} {a} {parts[a]} overlaps {b} {parts[b]}")

    def test_cards_locked_and_unlocked(self):
        for language in LANGUAGES:
            with self.subTest(language=language), open_game(language) as game:
                game.ok("goto logros")
                game.step(1500)
                self.check_cards(game, language, "locked")
                for n in LOGROS:
                    game.ok(f"set block {n}")
                game.ok("goto mainmenu")
                game.step(300)
                game.ok("goto logros")
                game.step(1500)
                self.check_cards(game, language, "unlocked")


class ScreenTexts(unittest.TestCase):
    """The name on the unlocked and detail screens stays on the screen for every achievement, and
    the pills' labels stay on the part of their pill inside the screen."""

    def assert_on_screen(self, boxes, object_id, where):
        self.assertIn(object_id, boxes, where)
        box = boxes[object_id]
        self.assertTrue(box[0] >= -SLACK and box[2] <= W + SLACK, f"{where}: {object_id} {box} leaves the screen")

    def assert_label_on_its_pill(self, boxes, pill, where):
        label = boxes[f"{pill} text"]
        shown = [max(boxes[pill][0], 0), boxes[pill][1], min(boxes[pill][2], W), boxes[pill][3]]
        self.assertTrue(inside(label, shown), f"{where}: {pill} text {label} leaves its pill {shown}")

    def test_unlocked_screen(self):
        for language in LANGUAGES:
            with self.subTest(language=language), open_game(language) as game:
                for n in LOGROS:
                    where = f"{language} logro_conseguido {n}"
                    game.ok(f"set id_logro_conseguido {n}")
                    # A scene is built afresh only when entered from another one.
                    game.ok("goto remove_logro_conseguido")
                    game.step(2000)
                    self.assertEqual(game.scene(), "logro_conseguido")
                    self.assertEqual(boxes_text(game, "unlocked id"), str(n))
                    boxes = by_id(game)
                    for object_id in ("logro name", "logro phrase", "logro description"):
                        self.assert_on_screen(boxes, object_id, where)
                    for pill in ("share", "continue"):
                        self.assert_label_on_its_pill(boxes, pill, where)

    def test_detail_screen(self):
        for language in LANGUAGES:
            with self.subTest(language=language), open_game(language) as game:
                for unlocked in (False, True):
                    for n in LOGROS:
                        if unlocked:
                            game.ok(f"set block {n}")
                        where = f"{language} logro_individual {n} {'unlocked' if unlocked else 'locked'}"
                        game.ok(f"set id_logro {n}")
                        game.ok("goto logros")
                        game.step(100)
                        game.ok("goto logro_individual")
                        game.step(2000)
                        self.assertEqual(game.scene(), "logro_individual")
                        boxes = by_id(game)
                        self.assert_on_screen(boxes, "logro name", where)
                        if unlocked:
                            self.assert_on_screen(boxes, "logro phrase", where)
                            self.assert_label_on_its_pill(boxes, "share", where)
                        else:
                            self.assert_on_screen(boxes, "logro description", where)


class BuyRowNames(unittest.TestCase):
    """A row's name under its count stays clear of the row's "+" toggle, in the hub's shop and in
    the store a game opens when a power-up has run out, in both modes."""

    def assert_names_clear(self, game, rows, where):
        boxes = by_id(game)
        for row in rows:
            self.assertIn(f"{row} name", boxes, where)
            self.assertFalse(overlap(boxes[f"{row} name"], boxes[f"{row} toggle"]),
                             f"{where}: {row} name {boxes[f'{row} name']} runs into its toggle "
                             f"{boxes[f'{row} toggle']}")

    def test_shop_and_in_game_store(self):
        for language in LANGUAGES:
            for modo in (0, 1):
                with self.subTest(language=language, modo=modo), open_game(language) as game:
                    game.ok(f"set modo {modo}")
                    game.ok("goto store")
                    game.step(2500)
                    self.assert_names_clear(game, [f"shop {n}" for n in ("upgrade", "atomize", "mixed", "clone")],
                                            f"{language} shop, mode {modo}")
                    game.ok("set atomize 0")
                    game.ok("goto game")
                    game.step(1500)
                    game.tap(W / 6, 568 - 25)
                    game.step(2000)
                    rows = sorted({o["id"][:-len(" name")] for o in game.tree()
                                   if (o.get("id") or "").startswith("buy ") and o["id"].endswith(" name")})
                    self.assertTrue(rows, f"{language}: the in-game store opened")
                    self.assert_names_clear(game, rows, f"{language} in-game store, mode {modo}")


if __name__ == "__main__":
    unittest.main()
