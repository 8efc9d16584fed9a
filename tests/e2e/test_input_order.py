"""Input reaches the pages in the order it happened, in the real program: right clicks in
the game window reach the game's two page functions press before release, left clicks reach
the page as press and release pairs, and quick typing on the login page arrives whole."""

import os
import re
import sys
import unittest

from desktop import DesktopTestCase, client_windows, run, screenshot, wait_for, window_info

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

SIMULATOR_PORT = "8730"  # the default build's endpoints
VIEW = (312, 301)  # the login page's place in the login window
ACCOUNT_FIELD = (130, 59)  # on the login page
ONCE_ONLY = "7A0E52B9C61F03E8A4D7B250C9E1"


def pixel(path, x, y):
    """The colour of one pixel of a screenshot as RRGGBB."""
    out = run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:"]).stdout
    found = re.search(r"#([0-9A-F]{6})", out)
    return found.group(1) if found else None


class InputOrder(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = Simulator("--port", SIMULATOR_PORT)
        self.addCleanup(self.sim.stop)

    def requests(self, path):
        """This client's requests for path: the simulator's port may serve other clients too."""
        def mine(e):
            cookie = {k.lower(): v for k, v in e["headers"].items()}.get("cookie", "")
            return e["params"].get("wd_username") == self.account or "velk_session=" + self.account in cookie
        return [e for e in self.sim.log() if e["path"] == path and mine(e)]

    def log_in(self, account):
        """Types the account on the login page at 5 ms a key and presses Enter; returns the game
        page's request once the game has loaded."""
        self.account = account
        self.start_client()
        windows = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True),
                           timeout=30)
        self.assertTrue(windows, "the login window did not come into view")
        info = window_info(windows[0])
        x, y = info["x"] + VIEW[0], info["y"] + VIEW[1]
        # The page is ready for typing once its account field is drawn (white).
        field = (x + ACCOUNT_FIELD[0], y + ACCOUNT_FIELD[1])
        self.assertTrue(wait_for(lambda: pixel(screenshot("input-order-login"), *field) == "FFFFFF", timeout=20,
                                 interval=0.2), "the login page was not drawn")
        run(["xdotool", "mousemove", str(x + ACCOUNT_FIELD[0]), str(y + ACCOUNT_FIELD[1]), "click", "1"])
        run(["xdotool", "type", "--delay", "5", account])
        # Enter submits the form: the page reads the field after the last key it got.
        run(["xdotool", "key", "Return"])
        screenshot("input-order-typed")
        self.assertTrue(wait_for(lambda: self.requests("/game/ready.php"), timeout=30),
                        ["the game did not load"] + [(e["method"], e["path"], e["params"], e["body"])
                                                     for e in self.sim.log() if e["path"] in ("/login", "/game/play.php")])
        return self.requests("/game/play.php")[0]

    def game_window(self):
        def big():
            infos = [window_info(w) for w in client_windows(visible=True)]
            return [i for i in infos if i["width"] and i["width"] > 1500]
        found = wait_for(big, timeout=20)
        self.assertTrue(found, "the game window did not cover the work area")
        return found[0]

    def page_records(self, count):
        """The page's first count records, in the order the page made them."""
        def records():
            found = self.requests("/record")
            return found if len(found) >= count else None
        found = wait_for(records, timeout=20) or self.requests("/record")
        return sorted(found, key=lambda r: int(r["params"]["seq"]))

    def test_quick_typing_on_the_login_page_arrives_whole_and_in_order(self):
        account = "thornmere0123456789abcdefghijklmnopqrstu"
        self.assertEqual(len(account), 40)
        game = self.log_in(account)
        self.assertEqual(game["params"]["wd_username"], account)

    def test_clicks_in_the_game_reach_the_page_in_order_each_once(self):
        self.log_in("player%d" % os.getpid())
        game = self.game_window()
        # Each click at its own point: no two make a double click.
        for i in range(10):
            run(["xdotool", "mousemove", str(game["x"] + 300 + 20 * i), str(game["y"] + 400), "click", "3"])
        for i in range(10):
            run(["xdotool", "mousemove", str(game["x"] + 300 + 20 * i), str(game["y"] + 500), "click", "1"])
        expected = ["jjssyyllDown", "jjssyyllUp"] * 10 + [ONCE_ONLY] + ["mousedown", "mouseup"] * 10
        records = self.page_records(len(expected))
        screenshot("input-order-game")
        self.assertEqual([r["params"]["fn"] for r in records], expected)
        self.assertEqual([int(r["params"]["seq"]) for r in records], list(range(1, len(expected) + 1)))
        # A press and its release come from the same point; the left button only reaches the page as 0.
        for down, up in zip(records[0:20:2], records[1:20:2]):
            self.assertEqual((down["params"]["a"], down["params"]["b"]), (up["params"]["a"], up["params"]["b"]))
        self.assertEqual({r["params"]["a"] for r in records[21:]}, {"0"})


if __name__ == "__main__":
    unittest.main()
