#!/usr/bin/env python3
"""Attack loops for the preferences store and the data-folder lock, against the real program
(`roadvane sim`). Not part of the test suite (they take minutes); each prints its figures as
"rounds / acked / lost" and exits 1 when anything acknowledged was lost or a copy got in.

  python3 tools/store-loops.py kill9 [--rounds N]      writes answered ok, then kill -9 at a random moment
  python3 tools/store-loops.py fulldisk [--rounds N]   kill -9, the disk filled, start, write, free, write
                                                       (root only: a 16 MB loop-mounted ext4)
  python3 tools/store-loops.py lock [--rounds N]       the lock file deleted or replaced by a link, the
                                                       store tool beside a game, and another program
                                                       holding the store exclusively while a game starts

ROADVANE (default build/app/roadvane) picks the program.
"""
import argparse
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.environ.get("ROADVANE", os.path.join(ROOT, "build", "app", "roadvane"))
ENV = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")


class Sim:
    """One `roadvane sim` on a data folder, asked one line at a time."""

    def __init__(self, data):
        self.proc = subprocess.Popen([BIN, "sim", "--data-dir", data], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=ENV, text=True, bufsize=1)

    def ask(self, command):
        try:
            self.proc.stdin.write(json.dumps(command) + "\n")
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
        except (BrokenPipeError, OSError):
            return None
        return json.loads(line) if line else None

    def pref(self, key):
        answer = self.ask({"do": "pref", "key": key})
        return answer["value"]["int"] if answer and answer.get("ok") else None

    def kill9(self):
        self.proc.kill()
        self.proc.wait()

    def finish(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        return self.proc.wait()


def read_back(data, acked):
    """Acknowledged writes not found again by a fresh start (values per key only grow)."""
    sim = Sim(data)
    lost = 0
    for key, values in acked.items():
        got = sim.pref(key)
        lost += sum(1 for v in values if got is None or got < v)
    status = sim.finish()
    return lost, status


def kill9(rounds):
    data = tempfile.mkdtemp(prefix="rv-kill9-")
    rng = random.Random(1)
    counter, acked_total, lost_total = 0, 0, 0
    for _ in range(rounds):
        acked = {}
        sim = Sim(data)
        killer = threading.Timer(rng.uniform(0.05, 0.6), sim.kill9)
        killer.start()
        while True:
            counter += 1
            key = "K%d" % (counter % 7)
            answer = sim.ask({"do": "pref", "key": key, "int": counter})
            if answer is None:
                break
            if answer.get("ok"):
                acked.setdefault(key, []).append(counter)
                acked_total += 1
        killer.join()
        lost, _ = read_back(data, acked)
        lost_total += lost
    shutil.rmtree(data, ignore_errors=True)
    return rounds, acked_total, lost_total


def fulldisk(rounds):
    if os.geteuid() != 0 or not shutil.which("mkfs.ext4"):
        print("fulldisk: needs root and mkfs.ext4; skipped")
        return 0, 0, 0
    work = tempfile.mkdtemp(prefix="rv-fulldisk-")
    image, mount = os.path.join(work, "disk.img"), os.path.join(work, "disk")
    os.makedirs(mount)
    acked_total, lost_total, crashes = 0, 0, 0
    try:
        for r in range(rounds):
            subprocess.run(["truncate", "-s", "16M", image], check=True)
            subprocess.run(["mkfs.ext4", "-q", "-F", image], check=True, stdout=subprocess.DEVNULL)
            subprocess.run(["mount", "-o", "loop", image, mount], check=True)
            try:
                data = os.path.join(mount, "data")
                acked = {}
                sim = Sim(data)
                for i in range(1, 36):
                    if sim.ask({"do": "pref", "key": "K%d" % i, "int": i}).get("ok"):
                        acked["K%d" % i] = [i]
                sim.kill9()
                with open(os.path.join(mount, "filler"), "wb") as f:
                    try:
                        while True:
                            f.write(b"\0" * 65536)
                            f.flush()
                    except OSError:
                        pass
                sim = Sim(data)
                state = sim.ask({"do": "state"})
                if state is None:
                    crashes += 1
                    print("fulldisk: round %d: the game died at start (status %s)" % (r, sim.proc.wait()))
                    continue
                # Writes while the disk is full: answered or not, then space comes back.
                late = 1000 + r
                for i in range(200):
                    sim.ask({"do": "pref", "key": "Big%d" % i, "string": "x" * 3000})
                sim.ask({"do": "pref", "key": "Money", "int": late})
                os.remove(os.path.join(mount, "filler"))
                if sim.ask({"do": "pref", "key": "Money", "int": late}).get("ok"):
                    acked["Money"] = [late]
                for key, values in acked.items():
                    got = sim.pref(key)
                    lost_total += sum(1 for v in values if got is None or got < v)
                sim.finish()
                lost, _ = read_back(data, acked)
                lost_total += lost
                acked_total += sum(len(v) for v in acked.values())
            finally:
                subprocess.run(["umount", mount], check=False)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return rounds, acked_total, lost_total + crashes


def lock(rounds):
    work = tempfile.mkdtemp(prefix="rv-lock-")
    acked_total, lost_total = 0, 0
    for r in range(rounds):
        data = os.path.join(work, "data%d" % r)
        first = Sim(data)
        if first.ask({"do": "pref", "key": "Money", "int": 8}).get("ok"):
            acked_total += 1
        way = r % 3
        if way == 0:
            os.remove(os.path.join(data, "roadvane.lock"))
        elif way == 1:
            os.remove(os.path.join(data, "roadvane.lock"))
            os.symlink(os.path.join(work, "elsewhere"), os.path.join(data, "roadvane.lock"))
        second = Sim(data)
        answer = second.ask({"do": "pref", "key": "Money", "int": 100})
        if answer is None or answer.get("ok"):
            lost_total += 1
            print("lock: round %d: a second copy got in" % r)
        second.finish()
        tool = subprocess.run([BIN, "prefs", "--data-dir", data, "Money", "--int", "100"], env=ENV,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if tool.returncode == 0:
            lost_total += 1
            print("lock: round %d: the store tool wrote beside a game" % r)
        if first.pref("Money") != 8:
            lost_total += 1
        first.finish()
        if way == 1:
            os.remove(os.path.join(data, "roadvane.lock"))
        # Another program holds the store exclusively while a game starts after a kill -9.
        game = Sim(data)
        for key, value in (("Money", 5000), ("PlayCounter", 7)):
            if game.ask({"do": "pref", "key": key, "int": value}).get("ok"):
                acked_total += 1
        game.kill9()
        holder = sqlite3.connect(os.path.join(data, "prefs.sqlite"), isolation_level=None, timeout=5)
        holder.execute("PRAGMA locking_mode=EXCLUSIVE")
        holder.execute("BEGIN EXCLUSIVE")
        game = Sim(data)
        counter = game.pref("PlayCounter") or 0
        game.ask({"do": "pref", "key": "PlayCounter", "int": counter + 1})
        game.ask({"do": "pref", "key": "Money", "int": game.pref("Money") or 0})
        holder.execute("COMMIT")
        holder.close()
        time.sleep(2.5)  # the store's retry
        game.finish()
        check = Sim(data)
        if check.pref("Money") != 5000:
            lost_total += 1
            print("lock: round %d: Money %s after the lock at start" % (r, check.pref("Money")))
        if (check.pref("PlayCounter") or 0) < 7:
            lost_total += 1
        check.finish()
    shutil.rmtree(work, ignore_errors=True)
    return rounds, acked_total, lost_total


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("loop", choices=["kill9", "fulldisk", "lock"])
    parser.add_argument("--rounds", type=int, default=None)
    args = parser.parse_args()
    default = {"kill9": 300, "fulldisk": 10, "lock": 12}[args.loop]
    rounds, acked, lost = {"kill9": kill9, "fulldisk": fulldisk, "lock": lock}[args.loop](args.rounds or default)
    print("%s: %d rounds / %d acked / %d lost" % (args.loop, rounds, acked, lost))
    sys.exit(1 if lost else 0)


if __name__ == "__main__":
    main()
