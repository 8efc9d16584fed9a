"""Entering and leaving the game a hundred times in the real program, with WebKit, leaves nothing
behind: the simulator's pages play by themselves (the login page logs in, the game page returns to
it once loaded), and after the rounds the client's resident memory has grown by less than 10 %, its
X windows and web processes are back where they started, and its threads and open files within the
few that pools hold for a while (the web engine's IPC receive queues are counted apart and printed).
Its own CTest entry (label soak); GLIDER_SOAK_CYCLES sets the rounds."""

import os
import sys
import unittest

from desktop import DesktopTestCase, client_windows, wait_for

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

CYCLES = int(os.environ.get("GLIDER_SOAK_CYCLES", "100"))
ENGINE_QUEUE = "ReceiveQueue"  # WebKit's IPC connection threads
EVENT_DESCRIPTOR = "anon_inode"
WARM_UP = 10


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def named(folder, name):
    """How many entries of a /proc folder have each name (a thread's comm, a descriptor's target)."""
    names = {}
    for entry in os.listdir(folder):
        try:
            n = name(os.path.join(folder, entry))
        except OSError:
            continue
        names[n] = names.get(n, 0) + 1
    return names


def thread_name(path):
    with open(os.path.join(path, "comm")) as f:
        return f.read().strip()


def descriptor_target(path):
    # Sockets and pipes differ by inode only: count them by kind.
    return os.readlink(path).split(":[")[0]


def grown(before, after):
    return {k: (before.get(k, 0), n) for k, n in after.items() if n > before.get(k, 0)}


def children(pid):
    """The processes whose parent is pid (the web engine's)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return found


class SoakWithTheRealEngine(DesktopTestCase):
    def test_entering_and_leaving_the_game_many_times_leaves_nothing_behind(self):
        self.names = []
        sim = Simulator("--port", "8730", "--autoplay", "soaker")
        self.addCleanup(sim.stop)
        self.assertEqual(sim.control("autoplayrounds=%d" % WARM_UP)[0], 200)
        client = self.start_client()

        def count(path):
            return sum(1 for e in sim.log() if e["path"] == path)

        def settled(rounds, polls):
            """The counts once `rounds` games have loaded and gone and the login page has asked for
            the next round twice after `polls` questions."""
            waiting = lambda: count("/game/ready.php") >= rounds and count("/_autoplay") >= polls + 2
            self.assertTrue(wait_for(waiting, timeout=60 + 3 * rounds, interval=0.2),
                            "%d of %d rounds" % (count("/game/ready.php"), rounds))
            # The login page asks again and again now: the game window has gone.
            self.assertTrue(wait_for(lambda: len(client_windows()) == login_windows, timeout=30))
            self.names.append((named("/proc/%d/task" % client.pid, thread_name),
                               named("/proc/%d/fd" % client.pid, descriptor_target)))
            threads, files = self.names[-1]
            return {
                "resident KiB": status_field(client.pid, "VmRSS"),
                "threads": sum(threads.values()) - threads.get(ENGINE_QUEUE, 0),
                "open files": sum(files.values()) - files.get(EVENT_DESCRIPTOR, 0),
                "event descriptors": files.get(EVENT_DESCRIPTOR, 0),
                "engine receive queues": threads.get(ENGINE_QUEUE, 0),
                "X windows": len(client_windows()),
                "web processes": len(children(client.pid)),
            }

        self.assertTrue(wait_for(lambda: count("/_autoplay") >= 1, timeout=60), "the login page never loaded")
        login_windows = len(client_windows())
        start = settled(WARM_UP, WARM_UP)
        polls = count("/_autoplay")
        self.assertEqual(sim.control("autoplayrounds=%d" % (WARM_UP + CYCLES))[0], 200)
        end = settled(WARM_UP + CYCLES, polls + CYCLES)
        self.assertIsNone(client.poll(), "the client ended during the rounds")
        print("\nsoak with the real engine: %d rounds: " % CYCLES +
              ", ".join("%s %d -> %d" % (k, start[k], end[k]) for k in start), file=sys.stderr)
        self.assertLess(end["resident KiB"], start["resident KiB"] * 1.10)
        for key in ("X windows", "web processes"):
            self.assertEqual(end[key], start[key], key)
        # WebKit (2.4x) keeps the IPC receive queue of some connections to web processes that have
        # ended, a thread and an event descriptor each: a few per hundred rounds on a quiet machine,
        # more on a busy one, with every web view of ours finalized. Ours are counted apart from
        # them; pool threads come and go with the work of the moment, so a few may differ.
        why = "grown: threads %s, files %s" % (grown(self.names[0][0], self.names[1][0]),
                                               grown(self.names[0][1], self.names[1][1]))
        for key in ("threads", "open files"):
            self.assertLessEqual(end[key], start[key] + 3, "%s, %s" % (key, why))
        engine = end["engine receive queues"] - start["engine receive queues"]
        self.assertLessEqual(end["event descriptors"], start["event descriptors"] + engine + 3, why)


if __name__ == "__main__":
    unittest.main()
