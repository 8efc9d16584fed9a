"""While the upgrade program downloads, the login window is hidden and a small window shows
how far the download got (the deadline that ends a download that never finishes is tested
headless, with a short deadline)."""

import os
import sys
import unittest

from desktop import (BUILD, DesktopTestCase, client_windows, question, run, screenshot, search_windows, wait_for,
                     window_info)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

CTL = os.path.join(BUILD, "tools", "glider-ctl")


def shown(title):
    found = search_windows("--onlyvisible", "--name", "^%s$" % title)
    return int(found[0]) if found else None


def colours_in(path, info):
    geometry = "%dx%d+%d+%d" % (info["width"], info["height"], info["x"], info["y"])
    out = run(["convert", path, "-crop", geometry, "+repage", "-format", "%k", "info:"]).stdout.strip()
    return int(out) if out.isdigit() else 0


class UpgradeProgress(DesktopTestCase):
    def setUp(self):
        super().setUp()
        # The program's download never finishes: the server sends its headers, then nothing.
        self.sim = Simulator("--port", "8730", "--currentversion", "3.0.0.1", "--signature", "none",
                             "--fault", "/Vemo/velk/official/Vemovelk.exe=stall")
        self.addCleanup(self.sim.stop)

    def test_the_download_shows_its_progress_while_the_login_window_is_hidden(self):
        client = self.start_client()
        notice = wait_for(lambda: shown("升级提醒"), timeout=60)
        self.assertTrue(notice, "no upgrade notice came up")
        run(["xdotool", "windowactivate", "--sync", str(notice), "key", "Return"])
        progress = wait_for(lambda: shown("正在升级"), timeout=30)
        self.assertTrue(progress, "no progress came into view")
        info = window_info(progress)

        def painted():
            path = screenshot("upgrade-progress")
            return path if colours_in(path, info) > 2 else None

        self.assertTrue(wait_for(painted, timeout=30), "the progress window was not drawn")
        self.assertEqual(client_windows(visible=True), [], "the login window stayed in view")
        # The player can still end the client meanwhile.
        self.assertEqual(run([CTL, "confirm-exit"]).returncode, 0)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "no question came up")
        run(["xdotool", "windowactivate", "--sync", str(box), "key", "alt+y"])
        self.assertEqual(client.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
