"""Keeps the games a benchmark starts to itself: no ranking address of the developer's (environment
or settings file) reaches them, and they keep their configuration and data, their own ranking
included, in a directory of the benchmark's, so they reach no network address the benchmark did not
start and touch none of the player's data."""

import atexit
import os
import shutil
import tempfile


def isolate_games():
    """Sets this process's environment, which every game it starts inherits: no ranking addresses,
    XDG_CONFIG_HOME and XDG_DATA_HOME in a fresh scratch directory (returned)."""
    home = tempfile.mkdtemp(prefix="quobs-bench-home-")
    atexit.register(shutil.rmtree, home, True)
    for name in ("QUOBS_SERVICE_URL", "QUOBS_LISTING_URL"):
        os.environ.pop(name, None)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(home, "config")
    os.environ["XDG_DATA_HOME"] = os.path.join(home, "data")
    return home
