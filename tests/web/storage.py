"""The save in the browser: the game's database kept in IndexedDB, in one Chromium profile played as a
phone. The first run finished by touch is kept across a reload, and across the tab closed the moment
the main menu shows; with writes refused (a QuotaExceededError) and with IndexedDB refused at the
open, the game's alert shows, the game plays on, and the save kept before is still there, whole.

Usage: storage.py SITE_DIR QUOBS_BINARY OUT_DIR (tools/web/test.sh runs it)."""
import base64
import os
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "web"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from browser import Browser  # noqa: E402
from page_server import start_page_server  # noqa: E402
from first_frame import CANVAS_DRAWN, MAX_MEAN_DIFFERENCE, differences_from, tap  # noqa: E402
from on_screen import centre  # noqa: E402
from quobs_driver import Game  # noqa: E402

DOCUMENTS = "/data/quobs"
SAVE = DOCUMENTS + "/database.db"
LOAD_TIMEOUT_S = 90
SCREEN_TIMEOUT_S = 20
# Long enough in real time for a panel's fall or a scene's change, as the desktop's steps below.
SETTLE_S = 1.5
SETTLE_MS = 1500
ALERT_SETTLE_S = 4

# The database file as IndexedDB holds it (base64), or null when there is none.
READ_STORED = """new Promise(done => {
  const open = indexedDB.open('%s');
  open.onerror = () => done(null);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(null); }
    const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('%s');
    get.onerror = () => { db.close(); done(null); };
    get.onsuccess = () => {
      db.close();
      if (!get.result || !get.result.contents) return done(null);
      const c = get.result.contents;
      const bytes = new Uint8Array(c.buffer, c.byteOffset, c.byteLength);
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      done(btoa(text));
    };
  };
})""" % (DOCUMENTS, SAVE)

# A full quota on every write; IndexedDB refused outright (as some private modes do).
FAIL_WRITES = """IDBObjectStore.prototype.put = function () {
  throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
};"""
REFUSE_OPEN = """IDBFactory.prototype.open = function () {
  throw new DOMException('The user denied permission to access the database.', 'SecurityError');
};"""

# The first run's taps, by accessibility id, each followed by a settle (both tutorials, then the
# nickname's Continue, which stores the first run as done and opens the main menu).
FIRST_RUN = ["tuto piece 3 3 red", "continue",
             "tuto piece 3 3 red", "tuto piece 2 5 orange", "tuto piece 5 5 blue", "continue",
             "continue"]


def desktop_first_run(binary, out):
    """The taps' content points, from the desktop's headless game played the same way, and its shots:
    the first run's hats, the main menu it ends on, and the main menu a later start opens on."""
    documents = tempfile.mkdtemp(prefix="quobs-web-storage-")
    shots = {name: os.path.join(out, f"desktop-{name}.png") for name in ("hats", "menu", "menu-at-start")}
    points = []
    with Game(binary=binary, documents=documents) as game:
        game.step(2000)
        game.ok(f"shot {shots['hats']}")
        for object_id in FIRST_RUN:
            game.step(SETTLE_MS)
            point = centre(game, object_id)
            points.append(point)
            game.tap(*point)
        game.step(3000)
        if game.scene() != "mainmenu":
            raise RuntimeError(f"the desktop's first run ended on {game.scene()}")
        game.ok(f"shot {shots['menu']}")
    with Game(binary=binary, documents=documents) as game:
        game.step(4000)
        game.ok(f"shot {shots['menu-at-start']}")
    return points, shots


def stored_save(browser):
    """The tutorial flag and integrity check of the database IndexedDB holds; None when it holds none."""
    result = browser.call("Runtime.evaluate", {"expression": READ_STORED, "awaitPromise": True, "returnByValue": True})
    encoded = result["result"].get("value")
    if not encoded:
        return None
    with tempfile.NamedTemporaryFile(suffix=".db") as f:
        f.write(base64.b64decode(encoded))
        f.flush()
        with sqlite3.connect(f.name) as db:
            return {"tutorial": db.execute("SELECT tutorial FROM global").fetchone()[0],
                    "integrity": db.execute("PRAGMA integrity_check").fetchone()[0]}


def wait_loaded(browser):
    if not browser.wait_for(CANVAS_DRAWN + " > 0.5", LOAD_TIMEOUT_S):
        raise AssertionError("no frame drawn; console:\n" + "\n".join(browser.console[-20:]))


def wait_screen(browser, shot, what):
    """Waits until the canvas is within the tolerance of the desktop's shot."""
    deadline = time.monotonic() + SCREEN_TIMEOUT_S
    while differences_from(browser, [shot])[0] > MAX_MEAN_DIFFERENCE:
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} never showed ({differences_from(browser, [shot])[0]:.1f}/255 away)")
        time.sleep(0.1)


def press_enter(browser):
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                "windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13})


def check_alert(browser, shot_beneath, path, what):
    """Once the page logs the refusal, the game's alert over the screen of shot_beneath (saved to
    path); Enter answers it and that screen comes back, still playing."""
    if not wait_console(browser, "documents: "):
        raise AssertionError(f"the page never logged the refusal when {what}")
    # The splash passes and the screen beneath settles; the alert stays until it is answered.
    time.sleep(ALERT_SETTLE_S)
    browser.screenshot(path)
    # The alert's shade darkens the whole screen, far more than the tolerance.
    difference = differences_from(browser, [shot_beneath])[0]
    if difference < 4 * MAX_MEAN_DIFFERENCE:
        raise AssertionError(f"no alert over the screen when {what} ({difference:.1f}/255 from the screen beneath)")
    press_enter(browser)
    wait_screen(browser, shot_beneath, f"the screen beneath the alert once it was answered ({what})")


def wait_console(browser, text):
    deadline = time.monotonic() + SCREEN_TIMEOUT_S
    while not any(text in line for line in browser.console):
        if time.monotonic() > deadline:
            return False
        browser.evaluate("0")
        time.sleep(0.1)
    return True


def play_first_run(browser, points, shots):
    wait_screen(browser, shots["hats"], "the first run's hats")
    time.sleep(2)
    for point in points:
        tap(browser, *point)
        time.sleep(SETTLE_S)
    wait_screen(browser, shots["menu"], "the main menu after the first run")


def expect_kept(browser, what):
    save = stored_save(browser)
    if not save or save["tutorial"] != 1 or save["integrity"] != "ok":
        raise AssertionError(f"{what}: IndexedDB holds {save}, not the finished first run")


def main():
    site, binary, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    server, address = start_page_server(site)
    browser = None
    try:
        points, shots = desktop_first_run(binary, out)
        browser = Browser(width=390, height=844, scale=3, mobile=True)

        # The first run by touch, then a reload: the game opens on the main menu.
        browser.open(address)
        wait_loaded(browser)
        play_first_run(browser, points, shots)
        browser.open(address)
        wait_loaded(browser)
        wait_screen(browser, shots["menu-at-start"], "the main menu after a reload")
        expect_kept(browser, "after a reload")
        print("kept across a reload")

        # A fresh profile, closed the moment the main menu shows: what the player saw is kept.
        browser.close()
        browser = Browser(width=390, height=844, scale=3, mobile=True)
        browser.open(address)
        wait_loaded(browser)
        play_first_run(browser, points, shots)
        browser.reopen(address)
        wait_loaded(browser)
        wait_screen(browser, shots["menu-at-start"], "the main menu in a new tab")
        expect_kept(browser, "after the tab was closed")
        print("kept across a closed tab")

        # Every write refused: the main menu's entry stores, is refused, and the player is told.
        script = browser.add_script(FAIL_WRITES)
        browser.console.clear()
        browser.open(address)
        wait_loaded(browser)
        check_alert(browser, shots["menu-at-start"], os.path.join(out, "browser-alert-write-failed.png"),
                    "writes fail")
        browser.remove_script(script)
        browser.open(address)
        wait_loaded(browser)
        expect_kept(browser, "after refused writes")
        print("refused writes: alert, play on, the save before kept")

        # IndexedDB refused at the open: a fresh first run in memory, told; the save is not replaced.
        script = browser.add_script(REFUSE_OPEN)
        browser.console.clear()
        browser.open(address)
        wait_loaded(browser)
        check_alert(browser, shots["hats"], os.path.join(out, "browser-alert-unavailable.png"),
                    "IndexedDB is refused")
        tap(browser, *points[0])
        time.sleep(SETTLE_S)
        if differences_from(browser, [shots["hats"]])[0] <= MAX_MEAN_DIFFERENCE / 2:
            raise AssertionError("the hats did not answer a tap with storage refused")
        browser.remove_script(script)
        browser.open(address)
        wait_loaded(browser)
        wait_screen(browser, shots["menu-at-start"], "the main menu once storage is back")
        expect_kept(browser, "after storage was refused")
        print("refused storage: alert, play on in memory, the save not replaced")
        print(f"PASS (alert screenshots in {out})")
        return 0
    except AssertionError as failure:
        if browser:
            browser.screenshot(os.path.join(out, "browser-storage-failure.png"))
        print("FAIL:", failure)
        return 1
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
