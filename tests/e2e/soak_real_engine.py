"""Entering and leaving the game many times in the real program, with WebKit, leaves nothing
behind: the simulator's pages play by themselves (the login page logs in, the game page returns to
it once loaded), and after the rounds the client's resident memory has grown by less than 10 %, its
X windows and web processes are back where they started, and its threads and open files within the
few that pools hold for a while (the web engine's IPC receive queues are counted apart and printed).
Its own CTest entry (label soak); GLIDER_SOAK_ROUNDS sets the rounds (20; scripts/soak.sh runs 100).
The rounds may take as long as they need: the run fails only when they stop coming, and says what the
client was doing then."""

import os
import sys
import unittest

from desktop import DesktopTestCase, client_windows, wait_for, wait_while_progressing, window_info

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

CYCLES = int(os.environ.get("GLIDER_SOAK_ROUNDS", "20"))
ENGINE_QUEUE = "ReceiveQueue"  # WebKit's IPC connection threads
EVENT_DESCRIPTOR = "anon_inode"
WARM_UP = 10
# A round is a login, a game window with its page, and the way back: far less than this even for a
# sanitizer build on a busy machine. Rounds that stop coming for this long have stalled.
STALL_SECONDS = 120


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


def thread_states(pid):
    """Each of the process's threads as name, state and the kernel function it waits in."""
    states = []
    for tid in sorted(os.listdir("/proc/%d/task" % pid), key=int):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/task/%s/wchan" % (pid, tid)) as f:
                wchan = f.read().strip()
            states.append("%s %s %s" % (thread_name("/proc/%d/task/%s" % (pid, tid)), state, wchan))
        except OSError:
            pass
    return states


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
            # The login page's questions go on while it waits, whatever else happens: they are no progress.
            progress = lambda: (sum(1 for e in sim.log() if e["path"] != "/_autoplay"), len(client_windows()))
            self.assertTrue(wait_while_progressing(waiting, progress, STALL_SECONDS),
                            "%d of %d rounds, then nothing for %d s: %s" % (
                                count("/game/ready.php"), rounds, STALL_SECONDS, self.doing(client, sim)))
            # The login page asks again and again now: the game window is going, if not gone.
            self.assertTrue(wait_for(lambda: len(client_windows()) == login_windows, timeout=STALL_SECONDS),
                            "the game window stayed: %s" % self.doing(client, sim))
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
        # Between rounds only the login window and the background behind it are left. Counting them
        # when the page first asks would race the first round's game window.
        login_windows = 2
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

    @staticmethod
    def doing(client, sim):
        """What the client was doing: alive or not, its windows, its threads' states, the last requests."""
        if client.poll() is not None:
            return "the client ended with %s" % client.returncode
        windows = ["%s %s" % (w, window_info(w)) for w in client_windows()]
        last = [e["path"] for e in sim.log()[-8:]]
        return "windows %s; threads %s; last requests %s" % (windows, thread_states(client.pid), last)


if __name__ == "__main__":
    unittest.main()
