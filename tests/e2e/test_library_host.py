"""The shared library inside a host program on a real desktop: glider-host loads
libconfig.so, whose client shows the library's own skin, keeps config.ini beside the host,
lets a player log in, enter the game and come back, closes when asked; the host unloads the
library, loads it again and runs the client a second time, and is then as it was before the
first load: no window of it mapped, no child process, its threads and descriptors back but
for what GTK and the web engine keep for the life of a process (KEPT_THREADS and
KEPT_DESCRIPTORS), and the library no longer mapped. The host's own command line selects
the launch mode."""

import glob
import os
import re
import shutil
import subprocess
import threading
import unittest

from desktop import (BUILD, ROOT, DesktopTestCase, client_windows, log_in_until, question, run, screenshot,
                     search_windows, wait_for, window_info)
from player import pixel, simulator_when_free

LIBRARY = os.path.join(BUILD, "libconfig.so")
HOST = os.path.join(BUILD, "tools", "glider-host")
SKY = [(600, 100), (150, 60), (1040, 300)]  # background pixels the login window leaves clear
LOGIN_SIZE = (1084, 685)
LOGIN_CLOSE = (975, 213, 32, 32)
GAME_CLOSE = (-30, 1, 30, 24)  # from the game window's right edge: x, y, width, height


# What GTK and the web engine keep in a process once initialised, by pattern (the host's own
# name stands for threads without a name of their own): (pattern, at most, why it stays).
KEPT_THREADS = [
    (r"gmain", 1, "GLib's worker context, started by GIO on first use and never stopped"),
    (r"PressureMonitor", 1, "the engine's memory-pressure monitor, one per process, never stopped"),
    (r"llvmpipe-\d+", 64, "Mesa's rasterizer threads behind the engine's EGL display, never terminated"),
    (r".*:disk\$\d+", 1, "Mesa's shader-cache queue, as above"),
    (r"{host}", 3, "two unnamed Mesa queues and an unnamed JavaScriptCore helper (they carry the host's name)"),
]
KEPT_DESCRIPTORS = [
    (r"socket:\[\d+\]", 1, "the X connection of GDK's default display: GTK 3 opens it once per process"),
    (r"anon_inode:\[eventfd\]", 2, "the wake-ups of GLib's default and worker main contexts"),
    (r"/proc/meminfo|/proc/zoneinfo|/proc/\d+/cgroup|/sys/fs/cgroup/.*", 8,
     "the files the engine's memory-pressure monitor reads while it runs"),
    (r"/dev/urandom", 1, "the engine's cryptographic random source (WTF), opened on first use, never closed"),
]


def unexplained(items, kept, host_name="glider-host"):
    """The items that no pattern of kept explains, counting each pattern's allowance."""
    left, counts = [], {}
    for item in sorted(items):
        for pattern, most, _ in kept:
            if re.fullmatch(pattern.format(host=re.escape(host_name)), item):
                counts[pattern] = counts.get(pattern, 0) + 1
                if counts[pattern] <= most:
                    break
        else:
            left.append(item)
    return left


def read_all(pattern):
    """The contents of the files matching pattern; a thread that ends meanwhile takes its files along."""
    contents = []
    for path in glob.glob(pattern):
        try:
            with open(path) as f:
                contents.append(f.read())
        except FileNotFoundError:
            pass
    return contents


def minus(items, before):
    rest = list(items)
    for item in before:
        if item in rest:
            rest.remove(item)
    return rest


def near(a, b, tolerance=6):
    """Two colours of player.pixel ("RRGGBB") within tolerance in each channel."""
    if a is None or b is None:
        return False
    return all(abs(int(a[i:i + 2], 16) - int(b[i:i + 2], 16)) <= tolerance for i in (0, 2, 4))


class LibraryInAHost(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)
        # The library keeps its settings beside the host's executable: a copy in this home.
        folder = os.path.join(self.home, "Host Program")
        os.makedirs(folder)
        self.host = os.path.join(folder, "glider-host")
        shutil.copy2(HOST, self.host)

    def start_host(self, *args, options=()):
        p = subprocess.Popen([self.host, *options, LIBRARY, *args], env=self.host_env(), stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(p)
        # The report, read as it comes: the host holds until its input closes.
        self.report = []

        def read():
            for line in iter(p.stdout.readline, ""):
                self.report.append(line)

        threading.Thread(target=read, daemon=True).start()
        return p

    def reported(self, what):
        """The tab-separated items of the host's report line `what`, or None."""
        for line in self.report:
            if line.startswith("glider-host: %s:" % what):
                return line.rstrip("\n").split("\t")[1:]
        return None

    def close_login(self, login, shot):
        x, y = login["x"] + LOGIN_CLOSE[0] + LOGIN_CLOSE[2] // 2, login["y"] + LOGIN_CLOSE[1] + LOGIN_CLOSE[3] // 2
        run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        self.answer_yes(shot)

    def answer_yes(self, shot):
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "no question came up")
        screenshot(shot)
        run(["xdotool", "windowactivate", "--sync", str(box), "key", "alt+y"])
        self.assertTrue(wait_for(lambda: question() is None, timeout=30), "the question stayed")

    def login_windows(self):
        shown = client_windows(visible=True)
        infos = [window_info(w) for w in shown]
        if len(shown) == 2 and all((i["width"], i["height"]) == LOGIN_SIZE for i in infos):
            return infos
        return None

    def enter_game(self, login):
        def in_game():
            for wid in client_windows(visible=True):
                info = window_info(wid)
                if info["width"] > LOGIN_SIZE[0] and info["map_state"] == "IsViewable":
                    return info
            return None

        game = log_in_until(login, in_game, name="libplayer", timeout=90)
        self.assertTrue(game, "logging in did not open the game window")
        return game

    def test_the_library_runs_a_whole_session_and_the_host_ends_cleanly(self):
        host = self.start_host(options=("--rounds", "2", "--hold"))
        infos = wait_for(self.login_windows, timeout=60)
        if not infos:
            host.kill()
            self.fail("the library's login window did not come into view: " + host.communicate(timeout=10)[1][-3000:])
        origin = (infos[0]["x"], infos[0]["y"])

        # The library's own background picture, not the program's.
        ours = os.path.join(ROOT, "res", "config", "png", "139.png")
        program = os.path.join(ROOT, "res", "glider", "png", "170.png")

        def skin_drawn():
            shot = screenshot("library-skin")
            got = [pixel(shot, origin[0] + x, origin[1] + y) for x, y in SKY]
            return shot if all(near(g, pixel(ours, x, y)) for g, (x, y) in zip(got, SKY)) else None

        shot = wait_for(skin_drawn, timeout=30, interval=0.3)
        self.assertTrue(shot, "the library's background picture was not drawn")
        self.assertFalse(all(near(pixel(shot, origin[0] + x, origin[1] + y), pixel(program, x, y)) for x, y in SKY))

        # Settings beside the host, data without the program's first folder level.
        config = os.path.join(os.path.dirname(self.host), "config.ini")
        with open(config, encoding="utf-8") as f:
            self.assertIn("RunCount=1", f.read())
        self.assertTrue(os.path.isdir(os.path.join(self.env["XDG_CONFIG_HOME"], "velk")))
        self.assertFalse(os.path.exists(os.path.join(self.env["XDG_CONFIG_HOME"], "Vemo游戏")))

        # In and out of the game: the game window's close button asks, Yes returns to the login.
        game = self.enter_game(infos[0])
        screenshot("library-game")
        x = game["x"] + game["width"] + GAME_CLOSE[0] + GAME_CLOSE[2] // 2
        y = game["y"] + GAME_CLOSE[1] + GAME_CLOSE[3] // 2
        run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        self.answer_yes("library-game-close-question")
        back = wait_for(self.login_windows, timeout=30)
        self.assertTrue(back, "the login window did not come back after the game")
        screenshot("library-back-at-login")
        self.assertIsNone(host.poll())

        # The login window's close button asks too; Yes ends the client's run and the host
        # unloads the library.
        self.close_login(back[-1], "library-login-close-question")
        ended = wait_for(lambda: self.reported("round 1") is not None, timeout=60)
        self.assertTrue(ended, "the client's first run did not end")
        self.assertIn("glider-host: round 1: library unloaded\n", self.report)

        # Loaded again, the library runs the client again.
        again = wait_for(self.login_windows, timeout=60)
        self.assertTrue(again, "the library loaded again showed no login window")
        screenshot("library-second-run")
        self.close_login(again[-1], "library-second-close-question")
        held = wait_for(lambda: "glider-host: holding\n" in self.report, timeout=60)
        self.assertTrue(held, "the host did not end the second run: " + "".join(self.report))
        self.assertIn("glider-host: round 2: library unloaded\n", self.report)

        # The host as it is now, seen from outside.
        proc = "/proc/%d" % host.pid
        windows = [int(w) for w in search_windows("--pid", str(host.pid))]
        self.assertEqual([w for w in windows if window_info(w)["map_state"] != "IsUnMapped"], [])
        self.assertLessEqual(len(windows), 1, "more than GDK's client leader window is left")
        children = "".join(read_all(proc + "/task/*/children")).split()
        self.assertEqual(children, [])
        threads = [name.strip() for name in read_all(proc + "/task/*/comm")]
        self.assertEqual(unexplained(minus(threads, self.reported("threads before")), KEPT_THREADS), [])
        descriptors = [os.readlink(fd) for fd in glob.glob(proc + "/fd/*")]
        added = minus(descriptors, self.reported("descriptors before"))
        self.assertEqual(unexplained(added, KEPT_DESCRIPTORS), [])
        with open(proc + "/maps") as f:
            self.assertNotIn(os.path.realpath(LIBRARY), f.read())

        host.stdin.close()
        try:
            code = host.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the host did not end")
        err = host.stderr.read()
        self.assertEqual(code, 0, err[-3000:])
        self.assertNotIn("AddressSanitizer", err)
        self.assertNotIn("runtime error", err)
        self.assertEqual(client_windows(), [])

    def test_the_host_programs_command_line_selects_the_launch_mode(self):
        host = self.start_host("/ShowDeskTop")
        try:
            code = host.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the library did not end by itself with /ShowDeskTop on its host's command line")
        self.assertEqual(code, 0, host.stderr.read()[-3000:])
        self.assertEqual(client_windows(), [])


if __name__ == "__main__":
    unittest.main()
