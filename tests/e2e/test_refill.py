"""A refill on screen: the pieces of one column keep a cell apart while they fall, and each is
drawn in front of the one above it, whose body would otherwise hide its hat."""

import unittest
from collections import Counter

from test_game import board, first_dealt, group_of

FRAME_MS = 1000 / 30
PITCH = 46


def column_removal(game):
    """A cell whose release removes at least three pieces of one column, and that column."""
    cells = board(game)
    for cell in sorted(cells):
        if cells[cell][0] == "bomba":
            continue
        group = group_of(cells, cell)
        if len(group) < 2:
            continue
        column, count = Counter(i for i, _ in group).most_common(1)[0]
        if count >= 3:
            return cells[cell], column
    return None


class RefillTest(unittest.TestCase):
    def test_a_column_refilled_with_several_pieces_keeps_them_a_cell_apart_and_lower_in_front(self):
        dealt = first_dealt(column_removal, 1, range(1, 60), movimiento=20)
        if dealt is None:
            self.fail("no seed deals three pieces of one colour in one column")
        game, ((_, x, y), column) = dealt
        with game:
            game.tap(x, y)
            for frame in range(int(900 / FRAME_MS)):
                objects = game.tree()
                # (row, y, place in the drawing order) of each live piece of the column
                pieces = []
                for order, o in enumerate(objects):
                    words = (o.get("id") or "").split()
                    if len(words) == 4 and words[0] == "piece" and int(words[1]) == column:
                        pieces.append((int(words[2]), o["y"], order))
                pieces.sort()
                self.assertEqual([j for j, _, _ in pieces], list(range(1, 7)), f"frame {frame}")
                for (j, upper_y, upper_order), (_, lower_y, lower_order) in zip(pieces, pieces[1:]):
                    self.assertGreaterEqual(lower_y - upper_y, PITCH - 0.5, f"rows {j}, {j + 1} at frame {frame}")
                    self.assertGreater(lower_order, upper_order, f"row {j + 1} is drawn in front of row {j}")
                game.step(FRAME_MS)


if __name__ == "__main__":
    unittest.main()
