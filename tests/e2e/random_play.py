"""Long random play: from each registered scene and for each seed, random taps, drags, back keys,
alert answers and jumps to other scenes for a number of frames. It fails on any error line in the
log (sanitizer reports included), on a process that dies, and on a command the game refuses.

Run it against the sanitized build to hunt lifetime faults:

    python3 tests/e2e/random_play.py --binary build-asan/bin/quobs --rankd build-asan/bin/quobs-rankd \
        --frames 3000 --seeds 1 2 3
"""

import argparse
import contextlib
import glob
import json
import os
import random
import sys

from rankd_server import Rankd, service_args
from quobs_driver import Game, GameError

FRAME_MS = 1000 / 30
# The content area that taps are spread over, a little past each edge.
WIDTH, HEIGHT = 320, 568
MARGIN = 10
# Lines that mean a fault: the smoke test's, plus the sanitizers' own.
ERROR_MARKS = ["image not found", "image unreadable", "lenguage:", "read error!", "write error!",
               "open error!", "command failed", "exception", "error:", "addresssanitizer",
               "leaksanitizer", "undefinedbehaviorsanitizer", "runtime error", "sanitizer"]


LANG_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "lang")


def exit_alert_titles():
    """The exit alert's title in every language, so a one-process run can answer it "No"."""
    titles = set()
    for path in glob.glob(os.path.join(LANG_DIR, "*.json")):
        with open(path, encoding="utf-8") as f:
            titles.add(json.load(f)["mainmenu"]["exit"])
    return titles


def error_lines(log):
    return [line for line in log.splitlines() if any(mark in line.lower() for mark in ERROR_MARKS)]


class Failure(AssertionError):
    pass


class RandomPlayer:
    """One game process driven by one seeded generator; start() again after the game exits."""

    def __init__(self, binary, seed, args=(), window=False, one_process=False):
        self.binary = binary
        self.seed = seed
        self.args = list(args)
        self.window = window
        # One process for the whole run: the exit alert is always answered with its first button
        # ("No"), so the game never ends and what it keeps over time can be measured.
        self.exit_titles = exit_alert_titles() if one_process else set()
        self.exits_refused = 0
        self.rng = random.Random(seed)
        self.game = None
        self.scenes = []
        self.trace = []

    def start(self, first_run):
        self.close()
        self.game = Game(binary=self.binary, seed=self.seed, args=self.args, window=self.window)
        self.game.step(1500)
        if not first_run:
            self.command("set tutorial 1")
        self.scenes = self.command("scenes")["scenes"]

    def close(self):
        if self.game is not None:
            self.game.close()
            self.game = None

    def fail(self, why):
        log = self.game.log() if self.game else ""
        recent = "\n".join(self.trace[-40:])
        raise Failure(f"seed {self.seed}: {why}\nlast commands:\n{recent}\nlog:\n{log[-20000:]}")

    def command(self, line, refusal_ok=False):
        """Sends one command; a refusal fails unless refusal_ok. None when the game has exited."""
        self.trace.append(line)
        try:
            answer = self.game.send(line)
        except GameError:
            code = self.game.proc.wait(timeout=30)
            if code == 0 and not error_lines(self.game.log()):
                return None
            self.fail(f"the game died (exit code {code}) after {line!r}")
        if "error" in answer and not refusal_ok:
            self.fail(f"{line!r} answered {answer}")
        return answer

    def back(self):
        """The back key; in a one-process run an exit alert it raises is answered "No" at once, so
        no random tap can reach its "Yes"."""
        answer = self.command("key back")
        if answer is None or not self.exit_titles:
            return answer
        alert = self.command("alert")
        if alert and alert["alert"] and alert["alert"]["title"] in self.exit_titles:
            self.exits_refused += 1
            return self.command("alert-button 1")
        return alert

    def point(self):
        return (self.rng.uniform(-MARGIN, WIDTH + MARGIN), self.rng.uniform(-MARGIN, HEIGHT + MARGIN))

    def act(self):
        """One random action; returns the frames it stepped, or None when the game has exited."""
        roll = self.rng.random()
        if roll < 0.02:
            return self.command(f"goto {self.rng.choice(self.scenes)}") and 0
        if roll < 0.04:
            return self.back() and 0
        if roll < 0.07:
            # A drag: down, a few moves with frames between them, up somewhere else; now and then
            # the scene changes under the held touch.
            x, y = self.point()
            if self.command(f"down {x:.0f} {y:.0f}") is None:
                return None
            frames = 0
            for _ in range(self.rng.randint(1, 4)):
                x, y = self.point()
                if self.command(f"move {x:.0f} {y:.0f}") is None or self.command(f"step {FRAME_MS:.3f}") is None:
                    return None
                frames += 1
                if self.rng.random() < 0.15:
                    if self.rng.random() < 0.5:
                        if self.back() is None:
                            return None
                    elif self.command(f"goto {self.rng.choice(self.scenes)}") is None:
                        return None
            return self.command(f"up {x:.0f} {y:.0f}") and frames
        if roll < 0.09:
            alert = self.command("alert")
            if alert is None:
                return None
            if alert["alert"]:
                button = self.rng.randint(1, len(alert["alert"]["buttons"]))
                return self.command(f"alert-button {button}") and 0
            return 0
        if roll < 0.10:
            # Typing goes to the focused field, if any; with none it is refused, which is fine.
            text = "".join(self.rng.choice("abcXYZ019 _ñ") for _ in range(self.rng.randint(0, 14)))
            if self.command(f"type {text}", refusal_ok=True) is None:
                return None
            return self.command("submit", refusal_ok=True) and 0
        x, y = self.point()
        if self.command(f"tap {x:.0f} {y:.0f}") is None:
            return None
        frames = self.rng.choice((1, 1, 2, 3, 5, 10, 30))
        return self.command(f"step {frames * FRAME_MS:.3f}") and frames

    def play(self, scene, frames):
        """Enters scene and plays randomly for at least frames frames; restarts an exited game."""
        self.start(first_run=self.rng.random() < 0.2)
        self.command(f"set modo {self.rng.randint(0, 1)}")
        self.command(f"goto {scene}")
        played = 0
        while played < frames:
            stepped = self.act()
            if stepped is None:
                self.start(first_run=False)
                continue
            played += stepped
        if self.game.quit() != 0:
            self.fail("the game did not exit cleanly")
        bad = error_lines(self.game.log())
        if bad:
            self.fail("error lines in the log:\n" + "\n".join(bad[:20]))
        self.close()


def scene_names(binary):
    with Game(binary=binary) as game:
        game.step(1500)
        return game.ok("scenes")["scenes"]


def run(binary, seeds, frames, scenes=None, args=(), progress=None, window=False):
    """Random play from every scene (or the ones given) for each seed, headless or in the real
    window (window=True, on $DISPLAY); raises Failure on a fault."""
    for scene in scenes or scene_names(binary):
        for seed in seeds:
            if progress:
                progress(f"{scene} seed {seed}")
            player = RandomPlayer(binary, seed, args, window)
            try:
                player.play(scene, frames)
            finally:
                player.close()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.environ.get("QUOBS_BINARY", "build/bin/quobs"))
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--frames", type=int, default=3000)
    parser.add_argument("--scenes", nargs="*", help="start scenes (default: every registered scene)")
    parser.add_argument("--rankd", default=os.environ.get("QUOBS_RANKD"),
                        help="a quobs-rankd to start for the game to talk to (default: none)")
    parser.add_argument("--window", action="store_true",
                        help="play in the real window on $DISPLAY (e.g. an Xvfb) instead of headless")
    options = parser.parse_args(argv)
    with contextlib.ExitStack() as stack:
        args = service_args(stack.enter_context(Rankd(options.rankd)).url) if options.rankd else []
        try:
            run(options.binary, options.seeds, options.frames, options.scenes, args,
                progress=lambda what: print(what, flush=True), window=options.window)
        except Failure as failure:
            print(failure, file=sys.stderr)
            return 1
    print("no faults")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
