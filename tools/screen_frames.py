#!/usr/bin/env python3
"""Headless frames of every registered scene, for comparing two builds pixel by pixel.

    tools/screen_frames.py BINARY OUT_DIR [ARG...]   writes OUT_DIR/SCENE-STEP.png; ARGs go to the game
                                                     (e.g. --device-language fr)
    tools/screen_frames.py --compare DIR_A DIR_B     names every frame whose pixels differ

Each scene is entered by `goto` from a fresh documents directory with the same seed, then shot at
fixed points of its entry, at rest, and part-way through and after the leave the back key starts,
so both the composed motions and the way out are compared. The ranking is a closed port.
"""
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from quobs_driver import Game  # noqa: E402

# (label, what is done before the shot): milliseconds stepped or a key pressed.
SEQUENCE = [("a", 100), ("b", 400), ("c", 1000), ("d", 3000), ("back", "back"), ("e", 100), ("f", 1000)]


def shoot(binary, out_dir, args=()):
    os.makedirs(out_dir, exist_ok=True)
    with Game(binary=binary, seed=7, args=args) as probe:
        probe.step(100)
        scenes = probe.ok("scenes")["scenes"]
    for scene in scenes:
        with tempfile.TemporaryDirectory() as documents, Game(binary=binary, documents=documents, seed=7, args=args) as game:
            game.step(3000)
            game.ok("goto " + scene)
            for label, action in SEQUENCE:
                if isinstance(action, int):
                    game.step(action)
                    game.ok("shot " + os.path.join(out_dir, f"{scene}-{label}.png"))
                else:
                    game.send("key " + action)
    return scenes


def pixels(path):
    """The PNG's size, colour type and unfiltered rows (8-bit, not interlaced, as the game writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    bpp, stride = channels * depth // 8, width * channels * depth // 8
    raw, rows, previous = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return header, b"".join(rows)


def compare(dir_a, dir_b):
    names = sorted(set(os.listdir(dir_a)) | set(os.listdir(dir_b)))
    differing = []
    for name in names:
        a, b = os.path.join(dir_a, name), os.path.join(dir_b, name)
        if not (os.path.exists(a) and os.path.exists(b)) or pixels(a) != pixels(b):
            differing.append(name)
    for name in differing:
        print("differs:", name)
    print(f"{len(names) - len(differing)} of {len(names)} frames identical")
    return not differing


if __name__ == "__main__":
    if sys.argv[1] == "--compare":
        sys.exit(0 if compare(sys.argv[2], sys.argv[3]) else 1)
    print(" ".join(shoot(sys.argv[1], sys.argv[2], sys.argv[3:])))
