"""Guards the player's ranking port during a test run: a listener on 127.0.0.1:8765 that records every
connection made to it and the program that made it, started before the first test and checked after
the last. No test may reach a service it did not start, so the check fails on any connection from
this run: a process started under this run's ctest, or one of this build's programs, or one whose
environment names this build.

    port_guard.py start BUILD_DIR    listens in the background; returns at once
    port_guard.py check BUILD_DIR    stops the listener; fails when this run connected

Several suites may run on one machine at once. Connections from another suite's processes are listed
but do not fail this one; the first suite's guard holds the port, and the others, finding it taken,
say who holds it and pass, as they do when a player's own quobs-rankd (tools/run.sh) holds it: the
games of every run are still each pointed at services of their own, and the test harness checks the
requests each game sent against them."""

import errno
import json
import os
import select
import signal
import socket
import sys
import time

HOST, PORT = "127.0.0.1", 8765


def socket_owners(inode):
    """(pid, command line) of the processes holding the socket with this inode, where readable."""
    owners = []
    target = f"socket:[{inode}]"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
            if not any(os.readlink(f"/proc/{pid}/fd/{fd}") == target for fd in fds):
                continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                owners.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace").strip()))
        except OSError:
            continue
    return owners


def tcp_inodes(match):
    """Inodes of the IPv4 TCP sockets whose (local port, remote port, state) satisfy match."""
    inodes = []
    try:
        with open("/proc/net/tcp") as f:
            next(f)
            for line in f:
                fields = line.split()
                local, remote, state, inode = fields[1], fields[2], fields[3], fields[9]
                if match(int(local.split(":")[1], 16), int(remote.split(":")[1], 16), state):
                    inodes.append(inode)
    except OSError:
        pass
    return inodes


def describe(owners):
    return "; ".join(f"pid {pid} ({cmd[:200]})" for pid, cmd in owners) or "a process this user cannot see"


def holder():
    """Who listens on the port, as text."""
    inodes = tcp_inodes(lambda local, remote, state: local == PORT and state == "0A")
    owners = [o for inode in inodes for o in socket_owners(inode)]
    if any("port_guard.py" in cmd for _, cmd in owners):
        return "the port guard of another test suite running now: " + describe(owners)
    return describe(owners)


def paths(build_dir):
    state_dir = os.path.join(build_dir, "port-guard")
    os.makedirs(state_dir, exist_ok=True)
    return os.path.join(state_dir, "state.json"), os.path.join(state_dir, "connections.jsonl")


def ancestors(pid):
    """pid and the pids of its parents, up to init."""
    chain = []
    while pid > 1 and pid not in chain:
        chain.append(pid)
        try:
            with open(f"/proc/{pid}/status") as f:
                pid = next(int(line.split()[1]) for line in f if line.startswith("PPid:"))
        except (OSError, StopIteration):
            break
    return chain


def belongs_to_run(pid, run_pid, build_dir):
    """Why process pid belongs to this run, or "" when it does not."""
    if run_pid in ancestors(pid):
        return "started under this run"
    try:
        if os.path.realpath(f"/proc/{pid}/exe").startswith(build_dir + os.sep):
            return "a program of this build"
        with open(f"/proc/{pid}/environ", "rb") as f:
            if b"QUOBS_BUILD_DIR=" + build_dir.encode() in f.read().split(b"\0"):
                return "its environment names this build"
    except OSError:
        pass
    return ""


def stop_old_guard(state_path):
    """Ends a guard a run that never got to its check left behind."""
    try:
        with open(state_path) as f:
            old = json.load(f)
        pid = old.get("pid")
        if pid:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"port_guard.py" in f.read():
                    os.kill(pid, signal.SIGTERM)
                    wait_gone(pid)
    except (OSError, ValueError):
        pass


def wait_gone(pid, seconds=5):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and os.path.exists(f"/proc/{pid}"):
        time.sleep(0.02)


def serve(listener, log_path, run_pid, build_dir):
    """The background listener: accepts, notes who connected, closes."""
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    while not stopping:
        try:
            ready, _, _ = select.select([listener], [], [], 0.2)
        except InterruptedError:
            continue
        if not ready:
            continue
        try:
            conn, (peer_host, peer_port) = listener.accept()
        except OSError:
            continue
        # The connecting side's socket: local port = the peer's port, remote port = ours. It is looked
        # up while the connection is still open, so the program is still there to be found.
        inodes = tcp_inodes(lambda local, remote, state: local == peer_port and remote == PORT)
        owners = [o for inode in inodes for o in socket_owners(inode)]
        reasons = [why for why in (belongs_to_run(pid, run_pid, build_dir) for pid, _ in owners) if why]
        conn.close()
        with open(log_path, "a") as f:
            f.write(json.dumps({"time": time.strftime("%H:%M:%S"), "peer": f"{peer_host}:{peer_port}",
                                "from": describe(owners), "ours": reasons[0] if reasons else "",
                                "known": bool(owners)}) + "\n")


def start(build_dir):
    build_dir = os.path.realpath(build_dir)
    state_path, log_path = paths(build_dir)
    # ctest runs this fixture itself: every test of the run descends from it.
    run_pid = os.getppid()
    stop_old_guard(state_path)
    for stale in (state_path, log_path):
        if os.path.exists(stale):
            os.unlink(stale)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        listener.bind((HOST, PORT))
        listener.listen(64)
    except OSError as e:
        listener.close()
        if e.errno != errno.EADDRINUSE:
            raise
        who = holder()
        with open(state_path, "w") as f:
            json.dump({"guarding": False, "holder": who}, f)
        print(f"port guard: {HOST}:{PORT} is taken by {who}; connections to it cannot be recorded in this run "
              "(every game the harness starts is still checked against the services it was given)")
        return 0
    read_end, write_end = os.pipe()
    if os.fork() == 0:
        # Detached from ctest, whose pipes it must not hold open, and from its process group.
        os.setsid()
        if os.fork() != 0:
            os._exit(0)
        os.close(read_end)
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        os.write(write_end, str(os.getpid()).encode())
        os.close(write_end)
        try:
            serve(listener, log_path, run_pid, build_dir)
        finally:
            os._exit(0)
    os.close(write_end)
    pid = int(os.read(read_end, 32).decode())
    os.close(read_end)
    listener.close()
    with open(state_path, "w") as f:
        json.dump({"guarding": True, "pid": pid}, f)
    print(f"port guard: listening on {HOST}:{PORT} (pid {pid}); every connection fails the run")
    return 0


def check(build_dir):
    state_path, log_path = paths(os.path.realpath(build_dir))
    try:
        with open(state_path) as f:
            state = json.load(f)
    except (OSError, ValueError):
        print("port guard: never started")
        return 1
    if not state["guarding"]:
        print(f"port guard: {HOST}:{PORT} was taken by {state['holder']} for this run; nothing was recorded")
        return 0
    pid = state["pid"]
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        print(f"port guard: the listener (pid {pid}) ended before the check; connections may be missing")
        return 1
    wait_gone(pid)
    os.unlink(state_path)
    connections = []
    if os.path.exists(log_path):
        with open(log_path) as f:
            connections = [json.loads(line) for line in f if line.strip()]
    ours = [c for c in connections if c["ours"]]
    others = [c for c in connections if not c["ours"]]
    if others:
        print(f"port guard: {len(others)} connection(s) to {HOST}:{PORT} from outside this run (other suites, "
              "or programs gone before they could be told), not counted:")
        for c in others:
            print(f"  {c['time']} from {c['peer']}: {c['from']}")
    if not ours:
        print(f"port guard: no connection to {HOST}:{PORT} from this run")
        return 0
    print(f"port guard: {len(ours)} connection(s) to {HOST}:{PORT} from this run; no test may reach a service "
          "it did not start:")
    for c in ours:
        print(f"  {c['time']} from {c['peer']}: {c['from']} ({c['ours']})")
    return 1


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "check"):
        sys.exit(__doc__)
    sys.exit((start if sys.argv[1] == "start" else check)(sys.argv[2]))
