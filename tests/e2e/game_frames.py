"""Frames of one fixed, seeded game, for comparing two builds of the game screen pixel by pixel:
a removal under way, the pause menu, the in-game store and the end banner coming, shown and going.

    python3 tests/e2e/game_frames.py OLD_BINARY NEW_BINARY [OUT_DIR]

Takes the frames with each binary and compares their decoded pixels; exits 1 on any difference.
Run by hand around a change to the game screen that must not show (the frames depend on the
renderer too, so no stored reference would survive its changes)."""

import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quobs_driver import Game  # noqa: E402

SPLASH_MS = 1500


def pair_cell(game):
    """A piece with a neighbour of its colour, as "I J", and its centre."""
    cells = {}
    for o in game.tree():
        words = (o.get("id") or "").split()
        if len(words) == 4 and words[0] == "piece":
            cells[(int(words[1]), int(words[2]))] = (words[3], o["x"], o["y"])
    for (i, j), (kind, x, y) in sorted(cells.items()):
        if kind == "bomba":
            continue
        for n in ((i + 1, j), (i, j + 1)):
            if n in cells and cells[n][0] == kind:
                return x, y
    raise SystemExit("no pair on the board")


def centre(game, object_id):
    o = game.find(object_id)[0]
    return o["x"], o["y"]


def take(binary, out_dir):
    """Writes the frames of the fixed sequence into out_dir; returns their paths."""
    os.makedirs(out_dir, exist_ok=True)
    shots = []

    def shot(game, name):
        path = os.path.join(out_dir, name + ".png")
        game.ok(f"shot {path}")
        shots.append(path)

    with Game(binary=binary, seed=7) as game:
        game.step(SPLASH_MS)
        for line in ("set premio_caja 3", "set tiempo 9", "set atomize 0", "set modo 0", "goto game"):
            game.ok(line)
        game.step(1500)
        game.tap(*pair_cell(game))
        game.step(100)
        shot(game, "1-removal")
        game.step(1500)
        game.ok("key p")
        game.step(1200)
        shot(game, "2-paused")
        game.ok("key p")
        game.step(1500)
        game.tap(*centre(game, "power atomize"))
        game.step(1000)
        shot(game, "3-store")
        game.ok("key p")
        game.step(1500)
        # The clock runs out: the curtain and the banner.
        while not game.find("final") and game.step(100) < 60000:
            pass
        # The banner sliding in, at rest, and on its way out (it leaves after 1.2 s).
        game.step(300)
        shot(game, "4-end")
        game.step(700)
        shot(game, "5-end-shown")
        game.step(300)
        shot(game, "6-end-leaving")
    return shots


def pixels(path):
    """The image's header and its decompressed scanlines."""
    with open(path, "rb") as f:
        data = f.read()
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return header, zlib.decompress(idat)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    old, new = sys.argv[1], sys.argv[2]
    out = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="game-frames-")
    before = take(old, os.path.join(out, "old"))
    after = take(new, os.path.join(out, "new"))
    differ = [os.path.basename(a) for a, b in zip(before, after) if pixels(a) != pixels(b)]
    for name in differ:
        print("differs:", name)
    print(f"{len(before) - len(differ)} of {len(before)} frames identical; frames in {out}")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
