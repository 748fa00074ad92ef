#!/usr/bin/env python3
"""Resident memory of one game process over a long session of random play.

Random play (tests/e2e/random_play.py) from the main menu, with every exit alert answered "No", so
one process lives for the whole run. VmRSS is sampled every --every seconds of wall time; the
growth is read from the sample at --settle minutes on, after the automation logs have filled to
their caps and every screen's art has been loaded once.

    bench/memory/measure_long_session.py [--build build] [--minutes 30] [--seed 1]
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from measure_memory import rss_kb  # noqa: E402
from random_play import RandomPlayer  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--binary", help="the program to measure (default BUILD/bin/quobs)")
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--settle", type=float, default=5, help="minutes before the growth is counted")
    ap.add_argument("--every", type=float, default=60, help="seconds between samples")
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    binary = args.binary or os.path.join(args.build, "bin", "quobs")
    # The driver points the game at a closed port: the ranking requests fail at once and reach nobody.
    player = RandomPlayer(binary, args.seed, one_process=True)
    player.start(first_run=False)
    pid = player.game.proc.pid
    start = time.monotonic()
    frames = 0
    samples = []
    next_sample = 0.0
    try:
        while True:
            elapsed = time.monotonic() - start
            if elapsed >= next_sample:
                samples.append((elapsed / 60, frames, rss_kb(pid)))
                print(f"{elapsed / 60:6.1f} min  {frames:>10} frames  VmRSS {samples[-1][2]} KiB", flush=True)
                next_sample += args.every
                if elapsed >= args.minutes * 60:
                    break
            stepped = player.act()
            if stepped is None:
                raise SystemExit("the game exited: the run was not one process")
            frames += stepped
    finally:
        player.close()
    settled = [s for s in samples if s[0] >= args.settle]
    if len(settled) >= 2:
        (m0, f0, r0), (m1, f1, r1) = settled[0], settled[-1]
        print(f"growth from {m0:.1f} to {m1:.1f} min ({f1 - f0} frames): {r1 - r0:+} KiB "
              f"({(r1 - r0) / max(m1 - m0, 1e-9):+.1f} KiB a minute)")


if __name__ == "__main__":
    main()
