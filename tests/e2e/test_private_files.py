"""The player's login stays the player's: with the data and cache folders left open to
others (0755, as a package or a restored backup leaves them) before the first run, after a
login no file of the client under them, nor the settings file, is readable by others, and
the folders are the user's alone again."""

import os
import stat
import sys
import unittest

from desktop import DesktopTestCase, client_windows, log_in_until, wait_for, window_info

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

LOGIN_WIDTH = 1084


class PrivateFiles(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = Simulator("--port", "8730")
        self.addCleanup(self.sim.stop)

    def open_to_others(self, root):
        """Files and folders under root (itself included) that others may read."""
        found = []
        for folder, _, files in os.walk(root):
            for path in [folder] + [os.path.join(folder, f) for f in files]:
                if os.path.islink(path):
                    continue
                if os.stat(path).st_mode & (stat.S_IRGRP | stat.S_IROTH):
                    found.append(path)
        return found

    def test_a_login_leaves_nothing_of_the_client_readable_by_others(self):
        data = os.path.join(self.env["XDG_DATA_HOME"], "glider")
        cache = os.path.join(self.env["XDG_CACHE_HOME"], "glider")
        for folder in (data, cache):
            os.makedirs(folder)
            os.chmod(folder, 0o755)
        client = self.start_client()
        login = wait_for(lambda: [w for w in client_windows(visible=True)
                                  if window_info(w)["width"] == LOGIN_WIDTH], timeout=60)
        self.assertTrue(login, "the login window did not come into view")

        def in_game():
            shown = client_windows(visible=True)
            return shown[0] if len(shown) == 1 and window_info(shown[0])["width"] > LOGIN_WIDTH else None

        self.assertTrue(log_in_until(window_info(login[0]), in_game), "logging in did not open the game window")
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "Vemo游戏", "velk", "Glider.ini")
        # The cookie store is written once the login's cookies are kept.
        self.assertTrue(wait_for(lambda: os.path.exists(os.path.join(data, "cookies.sqlite")) and
                                 os.path.exists(settings), timeout=30))
        client.kill()
        client.wait(60)
        self.assertTrue(os.listdir(cache), "the engine kept nothing in its cache folder")
        self.assertEqual(self.open_to_others(data) + self.open_to_others(cache), [])
        self.assertEqual(stat.S_IMODE(os.stat(settings).st_mode), 0o600)


if __name__ == "__main__":
    unittest.main()
