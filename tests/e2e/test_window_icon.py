"""The class icon on every top-level window: the login, background and game windows of the program and
its question, and the login and background windows of the library in its host carry their build's icon
group (every size it holds) as _NET_WM_ICON, the picture taskbars and window switchers show."""

import os
import re
import shutil
import subprocess
import unittest

from desktop import (BUILD, ROOT, DesktopTestCase, client_windows, log_in_until, question, run, wait_for,
                     window_info)
from player import simulator_when_free


def icon_group(build, group):
    """The group's pictures from the build's manifest: {(width, height): [ARGB cardinals]}."""
    folder = os.path.join(ROOT, "res", build)
    with open(os.path.join(folder, "resources.txt"), encoding="utf-8") as f:
        files = [line.split()[2] for line in f if re.match(r"ICON\s+%d\s" % group, line)]
    pictures = {}
    for name in files:
        path = os.path.join(folder, name)
        size = run(["identify", "-format", "%w %h", path]).stdout.split()
        width, height = int(size[0]), int(size[1])
        rgba = subprocess.run(["convert", path, "-depth", "8", "RGBA:-"], capture_output=True, timeout=20,
                              check=True).stdout
        pictures[(width, height)] = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                                     for i in range(0, len(rgba), 4)]
    return pictures


def window_icons(wid):
    """The window's _NET_WM_ICON as {(width, height): [ARGB cardinals]}; empty when it has none."""
    out = run(["xprop", "-id", str(wid), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"]).stdout
    if "=" not in out:
        return {}
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


class ClassIconOnEveryWindow(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)

    def start(self, args):
        p = subprocess.Popen(args, env=self.host_env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.procs.append(p)
        return p

    def assert_icons(self, windows, expected, what):
        self.assertEqual(sorted(expected), [(16, 16), (32, 32), (48, 48)])
        for wid in windows:
            icons = window_icons(wid)
            self.assertEqual(sorted(icons), sorted(expected), "%s window %d: sizes" % (what, wid))
            for size, picture in expected.items():
                self.assertEqual(icons[size], picture, "%s window %d: the %dx%d picture" % ((what, wid) + size))

    def login_pair(self, process):
        shown = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True), timeout=60)
        if not shown:
            process.kill()
            self.fail("the login window did not come into view: " + process.communicate(timeout=30)[1][-3000:])
        return shown

    def test_the_programs_windows_carry_icon_group_151(self):
        expected = icon_group("glider", 151)
        program = self.start([os.path.join(BUILD, "glider")])
        shown = self.login_pair(program)
        self.assert_icons(shown, expected, "login or background")

        def game():
            for wid in client_windows(visible=True):
                if window_info(wid)["width"] >= 1250:
                    return wid
            return None

        wid = log_in_until(window_info(shown[-1]), game, timeout=90)
        self.assertTrue(wid, "the game window did not open")
        self.assert_icons([wid], expected, "game")

        # The question its close button asks is a top-level window of the client too.
        info = window_info(wid)
        run(["xdotool", "mousemove", str(info["x"] + info["width"] - 15), str(info["y"] + 13), "click", "1"])
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "no question came up")
        self.assert_icons([box], expected, "question")

    def test_the_librarys_windows_carry_icon_group_136(self):
        expected = icon_group("config", 136)
        folder = os.path.join(self.home, "Host Program")
        os.makedirs(folder)
        host = os.path.join(folder, "glider-host")
        shutil.copy2(os.path.join(BUILD, "tools", "glider-host"), host)
        process = self.start([host, os.path.join(BUILD, "libconfig.so")])
        self.assert_icons(self.login_pair(process), expected, "login or background")
        self.assertNotEqual(expected, icon_group("glider", 151))


if __name__ == "__main__":
    unittest.main()
