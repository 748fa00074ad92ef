"""Finishes a built page in SITE_DIR: files.js (the page's files, their sizes and a hash of them all,
read by the page for its loading bar and by its service worker), sw.js (the worker, with that list
written in), and a .gz (and, with Debian's brotli, a .br) beside each file that compresses, for a
server to send as it is.

Usage: finish_site.py SITE_DIR WORKER_SOURCE"""
import concurrent.futures
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# Made here, or made from the others: not part of the list.
MADE = {"files.js", "sw.js"}
# Already compressed: a second compression gains nothing.
STORED = (".png", ".jpg", ".gz", ".br")


def site_files(site):
    names = []
    for folder, _, files in os.walk(site):
        for name in files:
            path = os.path.relpath(os.path.join(folder, name), site)
            if path not in MADE and not path.endswith((".gz", ".br")):
                names.append(path.replace(os.sep, "/"))
    return sorted(names)


def describe(site):
    digest = hashlib.sha256()
    files = []
    for name in site_files(site):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
        files.append({"name": name, "size": len(data)})
    # This list itself, whose size it cannot know.
    files.append({"name": "files.js"})
    return {"version": digest.hexdigest()[:16], "files": files}


def precompress(path):
    with open(path, "rb") as f:
        data = f.read()
    brotli = shutil.which("brotli")
    # A build rewrites files it did not change: copies already of these bytes are kept.
    if os.path.exists(path + ".gz") and (not brotli or os.path.exists(path + ".br")):
        with open(path + ".gz", "rb") as f:
            if gzip.decompress(f.read()) == data:
                return
    # The .gz last: one that matches says the .br beside it is whole.
    if brotli:
        subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)
    with open(path + ".gz", "wb") as out:
        out.write(gzip.compress(data, 9, mtime=0))


def write_lists(site, worker):
    """Writes files.js and sw.js for the files in site; returns the build's description."""
    build = describe(site)
    listing = "var quobsBuild = " + json.dumps(build, separators=(",", ":")) + ";\n"
    with open(os.path.join(site, "files.js"), "w") as f:
        f.write(listing)
    with open(worker) as f, open(os.path.join(site, "sw.js"), "w") as out:
        out.write(listing + "\n" + f.read())
    # Copies of the lists made before would be sent in their place.
    for name in MADE:
        for suffix in (".gz", ".br"):
            if os.path.exists(os.path.join(site, name + suffix)):
                os.remove(os.path.join(site, name + suffix))
    return build


def main():
    site, worker = sys.argv[1], sys.argv[2]
    build = write_lists(site, worker)
    names = [f["name"] for f in build["files"]] + ["sw.js"]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        list(pool.map(precompress, [os.path.join(site, n) for n in names if not n.endswith(STORED)]))
    print(build["version"])


if __name__ == "__main__":
    main()
