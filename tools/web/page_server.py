"""Starts tools/web/serve.py on a built page, for the browser tests and benchmarks."""
import os
import subprocess
import sys

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py")


def start_page_server(site, port=0):
    """serve.py on site at port (0: a free one): its process and the address it printed ("" when it
    did not start)."""
    process = subprocess.Popen([sys.executable, SERVE, site, str(port)], stdout=subprocess.PIPE, text=True)
    return process, process.stdout.readline().strip()
