"""A player at the real program against the simulator: logs in on the login page, finds the
game window, and reads what the pages recorded (only this client's requests: the default
build's port may serve other clients too)."""

import os
import re
import sys

from desktop import DesktopTestCase, client_windows, run, screenshot, wait_for, window_info

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

SIMULATOR_PORT = "8730"  # the default build's endpoints
VIEW = (312, 301)  # the login page's place in the login window
ACCOUNT_FIELD = (130, 59)  # on the login page
GAME_VIEW_TOP = 27  # the game page's top in the game window, below its title bar


def simulator_when_free(test):
    """The simulator on the port the default build is made for, once no other run holds it;
    fails the test when it never becomes free."""
    errors = []

    def started():
        try:
            return Simulator("--port", SIMULATOR_PORT)
        except RuntimeError as e:
            errors.append(str(e))
            return None

    sim = wait_for(started, timeout=180, interval=2)
    if not sim:
        test.fail("the simulator could not take its port: " + errors[-1])
    return sim


def pixel(path, x, y):
    """The colour of one pixel of a screenshot as RRGGBB."""
    out = run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:"]).stdout
    found = re.search(r"#([0-9A-F]{6})", out)
    return found.group(1) if found else None


class PlayerTestCase(DesktopTestCase):
    account = "player%d" % os.getpid()

    def setUp(self):
        super().setUp()
        self.sim = Simulator("--port", SIMULATOR_PORT)
        self.addCleanup(self.sim.stop)

    def requests(self, path):
        def mine(e):
            cookie = {k.lower(): v for k, v in e["headers"].items()}.get("cookie", "")
            return e["params"].get("wd_username") == self.account or "velk_session=" + self.account in cookie
        return [e for e in self.sim.log() if e["path"] == path and mine(e)]

    def login_page(self):
        """Starts the client; returns the login page's top-left corner on the screen once it
        is drawn."""
        client = self.start_client()
        windows = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True),
                           timeout=30)
        if not windows:
            client.kill()
            self.fail("the login window did not come into view: %s" % client.communicate()[1][-2000:])
        info = window_info(windows[0])
        x, y = info["x"] + VIEW[0], info["y"] + VIEW[1]
        # The page is ready once its account field is drawn (white).
        self.assertTrue(wait_for(lambda: self.field_shown((x, y), "login-page"), timeout=20, interval=0.2),
                        "the login page was not drawn")
        return x, y

    def field_shown(self, page, name):
        return pixel(screenshot(name), page[0] + ACCOUNT_FIELD[0], page[1] + ACCOUNT_FIELD[1]) == "FFFFFF"

    def log_in(self, account=None, then=()):
        """Types the account on the login page at 5 ms a key, then runs the xdotool commands of
        then, and presses Enter; returns the game page's request once the game has loaded."""
        if account:
            self.account = account
        x, y = self.login_page()
        run(["xdotool", "mousemove", str(x + ACCOUNT_FIELD[0]), str(y + ACCOUNT_FIELD[1]), "click", "1"])
        # Keys go where the window manager has put the focus: on a busy machine it may not have
        # moved it to the clicked window yet, and a key typed before then is not the client's.
        ours = {str(w) for w in client_windows()}
        self.assertTrue(wait_for(lambda: run(["xdotool", "getwindowfocus"]).stdout.strip() in ours, timeout=20),
                        "the login window never had the keyboard focus")
        run(["xdotool", "type", "--delay", "5", self.account])
        for command in then:
            run(["xdotool"] + command)
        # Enter submits the form: the page reads the field after the last key it got.
        run(["xdotool", "key", "Return"])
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
        """At least count of the page's records (once they have come), in the order the page made them."""
        def records():
            found = self.requests("/record")
            return found if len(found) >= count else None
        found = wait_for(records, timeout=20) or self.requests("/record")
        return sorted(found, key=lambda r: int(r["params"]["seq"]))
