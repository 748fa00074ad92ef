"""Reading and touching what the headless game shows, by accessibility id."""

import time

SCREEN_W = 320  # the headless content area's width


def one(game, object_id):
    """The one visible object object_id; fails, naming the ids on screen, when there are none or several."""
    found = game.find(object_id)
    if len(found) != 1:
        raise AssertionError(f"{len(found)} visible objects {object_id!r}: {sorted(set(o.get('id') or '' for o in game.tree()))}")
    return found[0]


def centre(game, object_id):
    """A point of the object on screen: the middle of the part inside the screen's width (pills and
    rows stick out past its edges)."""
    x0, y0, x1, y1 = one(game, object_id)["bounds"]
    return (max(x0, 0) + min(x1, SCREEN_W)) / 2, (y0 + y1) / 2


def tap(game, object_id):
    game.tap(*centre(game, object_id))


def effects(game):
    """Sounds played other than the music (channel 4), in order."""
    return [p["sound"] for p in game.ok("sounds")["sounds"] if p["channel"] != 4]


def wait_for(game, predicate, seconds=10):
    """Steps the game (so its HTTP answers, which come in real time, are taken) until predicate holds
    or the seconds run out; returns whether it held."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        game.step(100)
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()
