#!/usr/bin/env python3
"""Resident memory of the game over a long headless session: 1000 whole games of "VEZ-OZU".

The game is run headless with the automation protocol on stdin. Each game is `set modo 0`,
`goto game` and `step 90000`: the clock runs out untouched, the bombs go off, the game ends and the
after-game screens (record, achievements) run, with their sounds, analytics events and ranking
requests. VmRSS is read from /proc/PID/status after --warmup games (every cache filled once) and
after --games more.

    bench/memory/measure_memory.py [--build build] [--games 1000]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from hermetic_env import isolate_games  # noqa: E402


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    isolate_games()
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--binary", help="the program to measure (default BUILD/bin/quobs)")
    ap.add_argument("--games", type=int, default=1000)
    ap.add_argument("--warmup", type=int, default=5)
    args = ap.parse_args()
    binary = args.binary or os.path.join(args.build, "bin", "quobs")
    docs = tempfile.mkdtemp(prefix="quobs-memory-")
    try:
        subprocess.run([binary, "--headless", "--documents", docs], input="step 1500\nset tutorial 1\nquit\n",
                       capture_output=True, text=True, check=True)
        game = subprocess.Popen([binary, "--headless", "--documents", docs, "--seed", "7"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

        def play(n):
            for _ in range(n):
                for command in ("set modo 0", "goto game", "step 90000"):
                    game.stdin.write(command + "\n")
                    game.stdin.flush()
                    answer = game.stdout.readline()
                    if "error" in answer:
                        raise SystemExit(f"{command}: {answer.strip()}")

        game.stdin.write("step 2000\n")
        game.stdin.flush()
        game.stdout.readline()
        play(args.warmup)
        before = rss_kb(game.pid)
        play(args.games)
        after = rss_kb(game.pid)
        game.stdin.write("quit\n")
        game.stdin.flush()
        game.wait(30)
        print(f"VmRSS after {args.warmup} games: {before} KiB; after {args.games} more: {after} KiB; "
              f"growth {after - before} KiB ({(after - before) / args.games:.2f} KiB a game)")
    finally:
        shutil.rmtree(docs, ignore_errors=True)


if __name__ == "__main__":
    main()
