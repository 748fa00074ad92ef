"""The Debian package: built with cpack from the build tree, installed with dpkg into a scratch
root, and the installed program started from there with the resources it installed."""

import os
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import unittest

from on_screen import wait_for
from quobs_driver import Game
from rankd_server import EMBEDDED
from test_game import board, find_pair

APP_ID = "games.quobs.Quobs"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


@unittest.skipUnless(shutil.which("dpkg") and os.environ.get("QUOBS_CPACK"), "needs dpkg and cpack")
class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="quobs-package-")
        out = os.path.join(cls.tmp.name, "out")
        subprocess.run([os.environ["QUOBS_CPACK"], "-G", "DEB", "-B", out],
                       cwd=os.environ["QUOBS_BUILD_DIR"], check=True, capture_output=True)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(cls.tmp.name, "root")
        admin = os.path.join(cls.root, "var", "lib", "dpkg")
        os.makedirs(os.path.join(admin, "info"))
        os.makedirs(os.path.join(admin, "updates"))
        open(os.path.join(admin, "status"), "w").close()
        # The scratch root has none of the libraries the package depends on; the host has them.
        subprocess.run(["dpkg", f"--root={cls.root}", "--log=/dev/null", "--force-depends", "--force-not-root",
                        "-i", cls.deb], check=True, capture_output=True)
        cls.binary = os.path.join(cls.root, "usr", "bin", "quobs")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], check=True, capture_output=True,
                              text=True).stdout.strip()

    def test_control_fields_name_the_libraries_and_the_fonts(self):
        self.assertEqual(self.field("Package"), "quobs")
        depends = self.field("Depends")
        for needed in ("libsdl2-2.0-0", "libsqlite3-0", "libcurl4", "fonts-comfortaa", "fonts-wqy-microhei"):
            self.assertIn(needed, depends)

    def test_desktop_entry_metainfo_and_icons_are_installed(self):
        share = os.path.join(self.root, "usr", "share")
        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        with open(desktop) as f:
            entry = f.read()
        self.assertIn("Exec=quobs\n", entry)
        self.assertIn(f"Icon={APP_ID}\n", entry)
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", APP_ID + ".png")
                self.assertEqual(png_size(icon), (size, size))
        if shutil.which("desktop-file-validate"):
            result = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        if shutil.which("appstreamcli"):
            result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_installed_program_answers_help_and_version(self):
        version = subprocess.run([self.binary, "--version"], capture_output=True, text=True, timeout=30)
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^quobs \d+\.\d+\.\d+\n$")
        usage = subprocess.run([self.binary, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(usage.returncode, 0)
        self.assertIn("--headless", usage.stdout)
        bad = subprocess.run([self.binary, "--no-such-option"], capture_output=True, text=True, timeout=30)
        self.assertEqual(bad.returncode, 2)
        self.assertIn("--help", bad.stderr)

    def test_installed_program_plays_headless_on_its_installed_resources(self):
        with tempfile.TemporaryDirectory(prefix="quobs-package-docs-") as docs:
            run = subprocess.run([self.binary, "--headless", "--documents", docs],
                                 input="step 2500\nscene\nquit\n", capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn('"scene":"tutorial1"', run.stdout.replace(" ", ""))
        for bad in ("image not found", "image unreadable", "cannot open", "falling back"):
            self.assertNotIn(bad, run.stderr)

    def test_after_one_game_the_installed_programs_own_ranking_holds_the_player(self):
        # No service configured: the ranking is the game's own, in the player's data directory. Any
        # attempt at 127.0.0.1:8765 would meet the suite's port guard, which answers nothing.
        with Game(binary=self.binary, closed_port=False) as game:
            game.step(1500)
            for field, value in (("tutorial", 1), ("nick", "Installed"), ("movimiento", 3), ("modo", 1)):
                game.ok(f"set {field} {value}")
            game.ok("goto game")
            game.step(1000)
            for _ in range(3):
                cells = board(game)
                pair = find_pair(cells)
                game.tap(cells[pair][1], cells[pair][2])
                game.step(800)
            database = os.path.join(game.documents, "database.db")

            def confirmed():
                with sqlite3.connect(database) as db:
                    return db.execute("SELECT record_move, validar_record FROM global").fetchone()
            self.assertTrue(wait_for(game, lambda: confirmed()[0] > 0 and confirmed()[1] == 1),
                            f"the new record was not confirmed: {confirmed()}\n{game.log()}")
            record = confirmed()[0]
            game.ok("goto ranking")
            self.assertTrue(wait_for(game, lambda: game.find("ranking moves 1")), game.log())
            rows = {o["id"]: o for o in game.tree() if (o.get("id") or "").startswith("ranking moves")}
            texts = [o["text"] for o in game.tree() if o.get("text")]
            self.assertIn("Installed", texts)
            self.assertIn(str(record), texts)
            self.assertEqual(len([i for i in rows if i.split()[-1].isdigit()]), 10)
            self.assertEqual({r["url"].split("/quobs/")[0] for r in game.ok("requests")["requests"]}, {EMBEDDED})
            self.assertTrue(os.path.exists(os.path.join(game.data_home, "quobs", "ranking.db")))
            self.assertIn("ranking: kept in the game", game.log())


if __name__ == "__main__":
    unittest.main()
