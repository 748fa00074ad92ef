"""The game played by the keyboard alone: the first run from a fresh start, a whole game, and one
pass of every screen, each reached and left by keys (Tab to ring a control, Enter to press it, the
arrows for the board's cursor, left and right or Page Up and Page Down for a strip, P for the
pause) and typed text for the nickname. Each step fails naming the screen where no focusable
control or key led on.

Headless the keys are `key NAME` commands; with a window (see test_window.py) they are real key
events through the X server, sent by xdotool."""

import re
import subprocess

W, H = 320, 568  # the content area
TAB_LIMIT = 40

# xdotool's names for the automation's key names.
X_KEYS = {"tab": "Tab", "shift+tab": "shift+Tab", "return": "Return", "space": "space", "up": "Up",
          "down": "Down", "left": "Left", "right": "Right", "pageup": "Prior", "pagedown": "Next",
          "back": "Escape"}


class Stuck(AssertionError):
    pass


class Keys:
    """Presses keys in game, by automation commands or, given an X environment, by xdotool."""

    def __init__(self, game, x_env=None):
        self.game = game
        self.x_env = x_env

    def press(self, name, ms=100):
        if self.x_env is None:
            self.game.ok(f"key {name}")
        else:
            subprocess.run(["xdotool", "key", X_KEYS.get(name, name)], env=self.x_env, check=True)
        self.game.step(ms)

    def type(self, text):
        if self.x_env is None:
            self.game.ok(f"type {text}")
        else:
            subprocess.run(["xdotool", "type", text], env=self.x_env, check=True)
        self.game.step(100)


class Tour:
    def __init__(self, game, keys, shots=None):
        self.game = game
        self.keys = keys
        self.shots = shots  # a directory for a screenshot of every screen, or None
        self.seen = []

    # What shows.
    def scene(self):
        return self.game.scene()

    def focused(self):
        f = self.game.ok("focused")["focused"]
        return f and f["id"]

    def shown(self, object_id):
        return any(0 <= o["x"] <= W and 0 <= o["y"] <= H for o in self.game.find(object_id))

    def fail(self, what):
        ids = sorted({o["id"] for o in self.game.tree() if o.get("id")})
        raise Stuck(f"on {self.scene()}: {what}; on screen: {ids}")

    def arrive(self, scene, ms=3000):
        """Steps until scene is shown (a leaving screen animates first)."""
        for _ in range(ms // 100):
            if self.scene() == scene:
                break
            self.game.step(100)
        else:
            self.fail(f"expected to reach {scene}")
        if scene not in self.seen:
            self.seen.append(scene)
            if self.shots:
                self.game.step(1200)
                self.game.ok(f"shot {self.shots}/{len(self.seen):02d}-{scene}.png")

    def snap(self, name):
        """A screenshot of the moment, when shots are asked for."""
        if self.shots:
            self.game.ok(f"shot {self.shots}/{len(self.seen):02d}-{self.scene()}-{name}.png")

    # The focus ring.
    def ring(self, target):
        """Tab until the ring is on target; fails naming what it rang instead."""
        rang = []
        for _ in range(TAB_LIMIT):
            if self.focused() == target:
                return
            self.keys.press("tab")
            rang.append(self.focused())
            if len(rang) > 3 and rang[-1] == rang[0] and target not in rang:
                break
        if self.focused() != target:
            self.fail(f"Tab never rings {target!r} (it rang {rang})")

    def press(self, target, leads_to=None, ms=3000):
        """Rings target and presses Enter; with leads_to, the scene it must lead to."""
        self.ring(target)
        self.keys.press("return")
        if leads_to:
            self.arrive(leads_to, ms)

    # The board's cursor (tutorials and the game).
    def cursor_cell(self):
        found = self.game.find("board cursor")
        if not found:
            return None
        x0, y0, x1, y1 = found[0]["bounds"]
        x, y = (x0 + x1) / 2, (y0 + y1) / 2 + 6  # the cursor stands 6 above the cell's centre
        return round((x + 20 - (W - 276) / 2) / 46), round((y + 20 - (H - 276) / 2) / 46)

    def cursor_to(self, i, j):
        if self.cursor_cell() is None:
            self.keys.press("right")  # the first arrow shows the cursor where it is
        if self.cursor_cell() is None:
            self.fail("an arrow shows no board cursor")
        for _ in range(12):
            ci, cj = self.cursor_cell()
            if (ci, cj) == (i, j):
                return
            self.keys.press("right" if i > ci else "left" if i < ci else "down" if j > cj else "up")
        self.fail(f"the arrows do not bring the cursor to {(i, j)}")

    def touch_cell(self, i, j, ms=1000):
        self.cursor_to(i, j)
        self.keys.press("space", ms)

    # The screens.
    def first_run(self, nick):
        self.arrive("tutorial1", 4000)
        self.game.step(800)  # the pieces fall in
        # No button in view yet: Tab shows the board's cursor, on the first red piece.
        self.keys.press("tab")
        if self.cursor_cell() != (3, 3):
            self.fail("Tab shows no board cursor on the tutorial's board")
        self.snap("cursor")
        self.keys.press("space", 1500)
        self.ring("tuto panel")
        self.snap("panel")
        self.press("tuto panel", "tutorial2")

        self.game.step(800)
        for n, cell in enumerate(((3, 3), (3, 4), (4, 4))):  # the red square, then the orange and the blue one
            self.touch_cell(*cell)
            self.snap(f"removal{n + 1}")
        self.game.step(800)
        if not self.shown("tuto panel"):
            left = [o["id"] for o in self.game.tree() if (o.get("id") or "").startswith("tuto piece")]
            self.fail(f"the board's cursor left pieces {left}")
        self.press("tuto panel", "selectnick")

        self.game.step(800)
        self.ring("nick field")
        self.snap("field")
        self.keys.press("return")
        if self.game.find("nick field")[0]["text"] != "":
            self.fail("Enter on the nickname field does not begin editing")
        self.keys.type(nick)
        self.snap("typed")
        self.keys.press("return")
        if self.game.find("nick field")[0]["text"] != nick:
            self.fail(f"typing and Enter leave {self.game.find('nick field')[0]['text']!r} in the field")
        self.press("continue", "mainmenu")

    def play_game(self, moves_limit=60):
        """A whole game of removals by the board's cursor, until the game hands over."""
        self.arrive("game", 5000)
        self.game.step(2500)
        # P pauses and P resumes.
        self.keys.press("p", 1200)
        if not self.shown("restart"):
            self.fail("P does not pause")
        self.keys.press("p", 1500)
        if self.shown("restart") or not self.game.find("board"):
            self.fail("P does not resume")
        for _ in range(moves_limit):
            if self.scene() != "game":
                return
            cell = self.a_group()
            if cell is None:
                self.keys.press("2", 1500)  # no group: the middle power-up mixes the board
                continue
            self.touch_cell(*cell, 900)
        self.fail("the game did not end")

    def a_group(self):
        """A cell with a neighbour of its colour, from the pieces' ids ("piece I J colour")."""
        pieces = {}
        for o in self.game.tree():
            m = re.fullmatch(r"piece (\d) (\d) (\w+)", o.get("id") or "")
            if m:
                pieces[(int(m.group(1)), int(m.group(2)))] = m.group(3)
        for (i, j), kind in sorted(pieces.items()):
            if kind in ("bomb", "egg"):
                continue
            if pieces.get((i + 1, j)) == kind or pieces.get((i, j + 1)) == kind:
                return i, j
        return None

    def after_game(self):
        """From the game's end through the record and unlocked screens to the hub."""
        for _ in range(20):
            self.game.step(500)
            scene = self.scene()
            if scene == "store":
                self.arrive("store")
                return
            if scene in ("record_conseguido", "logro_conseguido"):
                self.arrive(scene)
                self.game.step(1500)
                self.press("continue")
                self.game.step(1000)
        self.fail("the way after the game does not reach the hub")

    def ring_crossing(self, ids):
        """The ids among ids whose objects the ring's outline (3 wide) crosses."""
        ring = self.game.find("focus ring")[0]["bounds"]
        outer = (ring[0] - 1.5, ring[1] - 1.5, ring[2] + 1.5, ring[3] + 1.5)
        inner = (ring[0] + 1.5, ring[1] + 1.5, ring[2] - 1.5, ring[3] - 1.5)
        crossed = []
        for object_id in ids:
            for o in self.game.find(object_id):
                x0, y0, x1, y1 = o["bounds"]
                meets = x0 < outer[2] and x1 > outer[0] and y0 < outer[3] and y1 > outer[1]
                within = x0 >= inner[0] and x1 <= inner[2] and y0 >= inner[1] and y1 <= inner[3]
                if meets and not within:
                    crossed.append(object_id)
        return crossed

    def hub(self):
        """The hub: the score circle's halves, the list and the ranking from here, then a game left
        by the pause menu."""
        self.arrive("store")
        self.game.step(1500)
        for half in ("hub record", "hub box"):
            self.ring(half)
            crossed = self.ring_crossing(("hub last", "hub best", "hub box picture", "hub box count"))
            if crossed:
                self.fail(f"the ring around {half!r} crosses {crossed}")
            self.snap(half.replace(" ", "-"))
        self.press("hub record", "record_individual")
        self.game.step(1000)
        self.press("back", "store")
        self.game.step(1500)
        self.press("hub logros", "logros")
        self.achievements("store")
        self.game.step(1500)
        self.press("hub ranking", "ranking")
        self.ranking("store")
        self.game.step(1500)
        if self.game.find("hub box count")[0]["text"] == "":  # a full box shows no count
            self.press("hub box", "premio_caja")
            self.game.step(1500)
            self.press("egg 1")
            self.game.step(2500)
            self.press("prize card", "store")
            self.game.step(1500)
        self.press("hub play", "game")
        self.game.step(2500)
        self.keys.press("p", 1500)
        self.press("mainmenu", "mainmenu")

    def achievements(self, back_to):
        self.game.step(1200)
        self.ring("logro card 1")
        self.snap("card")
        for key, page, card in (("right", "2", "logro card 6"), ("pagedown", "3", "logro card 11"),
                                ("pageup", "2", "logro card 6")):
            self.keys.press(key, 500)
            if self.game.find("logro page")[0]["text"] != page or self.focused() != card:
                self.fail(f"{key} on a ringed card leads to page {self.game.find('logro page')[0]['text']}, "
                          f"ring on {self.focused()!r}")
        self.snap("turned")
        self.keys.press("return")
        self.arrive("logro_individual")
        self.game.step(1500)
        self.press("back", "logros")
        if self.game.find("logro page")[0]["text"] != "2":
            self.fail("back from the detail does not keep the page")
        self.game.step(1200)
        self.press("back", back_to)

    def ranking(self, back_to):
        self.game.step(1000)
        self.ring("ranking strip")
        self.snap("strip")
        for key, dot in (("right", "ranking dot 2"), ("left", "ranking dot 1"), ("pagedown", "ranking dot 2")):
            self.keys.press(key, 500)
            if self.game.find(dot)[0]["xScale"] != 1.2:
                self.fail(f"{key} on the ringed strip does not bring {dot!r}'s panel into view")
        self.press("back", back_to)

    def main_menu(self, nick):
        """The second visit's menu: the settings with the nickname, the languages, the info and the
        feedback, then the list and the ranking from the menu."""
        self.arrive("mainmenu")
        self.game.step(2500)
        self.press("menu")
        self.game.step(1000)
        self.press("menu settings", "settings")
        self.settings(nick)
        self.game.step(2500)
        self.press("menu")
        self.game.step(1000)
        self.press("menu archivements", "logros")
        self.achievements("mainmenu")
        self.game.step(2500)
        self.press("menu")
        self.game.step(1000)
        self.press("menu ranking", "ranking")
        self.ranking("mainmenu")

    def settings(self, nick):
        self.game.step(1500)
        self.ring("settings nick")
        self.keys.press("return")
        self.keys.type(nick)
        self.snap("typed")
        # Tab stores the edit and goes on.
        self.keys.press("tab")
        if self.game.find("settings nick")[0]["text"] != nick or self.focused() == "settings nick":
            self.fail("Tab does not store the nickname and move on")
        self.press("settings language")
        self.game.step(800)
        self.press("language 1", "settings")
        self.game.step(1500)
        self.press("settings info", "info")
        self.game.step(1200)
        self.ring("info cards")
        self.snap("cards")
        for key, dot in (("pagedown", "info dot 2"), ("pagedown", "info dot 3"), ("pagedown", "info dot 4"),
                         ("pageup", "info dot 3")):
            self.keys.press(key, 500)
            if self.game.find(dot)[0]["xScale"] != 1.2:
                self.fail(f"{key} on the ringed cards does not show {dot!r}'s card")
        self.press("back", "settings")
        self.game.step(1500)
        self.press("settings feedback", "feedback")
        self.game.step(1200)
        self.press("feedback 1", "votar")
        self.game.step(1200)
        self.press("back", "feedback")
        self.game.step(1200)
        self.press("back", "settings")
        self.game.step(1500)
        self.press("back", "mainmenu")
