"""The tray icon on a real desktop: the logged-in player hides the game window with its tray
button. With a StatusNotifierWatcher on the session bus the icon is a StatusNotifierItem
(registered again when the watcher comes back); without one, trayer holds an XEmbed icon;
without any tray the button minimises the window."""

import json
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

from desktop import DesktopTestCase, client_windows, crop, run, screen_is_blank, screenshot, wait_for, window_info

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "simulator"))
from simulator_process import Simulator  # noqa: E402

SIMULATOR_PORT = "8730"  # the default build's endpoints
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi
ACCOUNT_FIELD = (312 + 130, 301 + 59)  # in the login window: the view's place plus the field's
TRAY_BUTTON_FROM_RIGHT = (100, 13)  # left of the close, size and minimise buttons
ICON = os.path.join(os.path.dirname(os.path.dirname(HERE)), "res", "glider", "icon", "151.png")
WM_LBUTTONUP_POINT = (7, 9)
MENU_POINT = (300, 400)
POINTER = (640, 480)


def has_gi():
    return run([SYSTEM_PYTHON, "-c", "import gi; gi.require_version('Gio', '2.0')"]).returncode == 0


def middle_argb(path, width, height):
    """The middle pixel of a picture as A, R, G, B (the order of an item's IconPixmap)."""
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (width // 2, height // 2), "-depth", "8",
                          "rgba:-"], capture_output=True, timeout=20).stdout
    r, g, b, a = out
    return [a, r, g, b]


def start_simulator():
    """The simulator on the build's port; it may still be held by a run that is ending."""
    error = []

    def started():
        try:
            return Simulator("--port", SIMULATOR_PORT)
        except RuntimeError as e:
            error[:] = [str(e)]
            return None

    sim = wait_for(started, timeout=30, interval=0.5)
    if not sim:
        raise RuntimeError("the simulator did not start: " + "".join(error))
    return sim


class Lines:
    """A child process's stdout as JSON lines, read on a thread."""

    def __init__(self, proc):
        self.proc = proc
        self.queue = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            try:
                self.queue.put(json.loads(line))
            except ValueError:
                pass

    def expect(self, event, timeout=20.0):
        """The next event of that kind; None at the deadline."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                item = self.queue.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                return None
            self.seen.append(item)
            if item.get("event") == event:
                return item


class TrayTestCase(DesktopTestCase):
    def setUp(self):
        super().setUp()
        # A session bus of the test's own.
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=self.env)
        self.addCleanup(self._stop, self.bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        self.assertTrue(self.env["DBUS_SESSION_BUS_ADDRESS"], "dbus-daemon gave no address")
        self.sim = start_simulator()
        self.addCleanup(self.sim.stop)

    @staticmethod
    def _stop(proc):
        if proc.poll() is None:
            proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)
        for stream in (proc.stdin, proc.stdout):
            if stream:
                try:
                    stream.close()
                except (BrokenPipeError, ValueError):
                    pass

    def start_watcher(self):
        proc = subprocess.Popen([SYSTEM_PYTHON, os.path.join(HERE, "sni_watcher.py")], env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True, bufsize=1)
        self.addCleanup(self._stop, proc)
        watcher = Lines(proc)
        self.assertIsNotNone(watcher.expect("ready"), "the test watcher did not take its name")
        return watcher

    def game_windows(self, visible=True):
        """The client's windows as large as the game window (the login window is smaller)."""
        return [w for w in client_windows(visible=visible) if (window_info(w)["width"] or 0) >= 1250]

    def log_in(self):
        """Starts the client, logs in on the simulator's page and returns the game window."""
        self.client = self.start_client()
        login = wait_for(lambda: client_windows(visible=True), timeout=30)
        self.assertTrue(login, "the login window did not come into view")
        origin = max((window_info(w) for w in login), key=lambda i: i["width"])
        # The page is ready once its field takes the typing; keep trying until the game opens.
        field = (origin["x"] + ACCOUNT_FIELD[0], origin["y"] + ACCOUNT_FIELD[1])

        def entered():
            run(["xdotool", "mousemove", str(field[0]), str(field[1]), "click", "1"])
            run(["xdotool", "key", "ctrl+a", "type", "--delay", "20", "traytester"])
            run(["xdotool", "key", "Return"])
            return wait_for(self.game_windows, timeout=5)

        game = wait_for(entered, timeout=45, interval=0.5)
        self.assertTrue(game, "logging in did not open the game window")
        return game[0]

    def press_tray_button(self, game, done):
        """Clicks the game window's tray button until done() holds: a window that has just
        come into view may not take the first click."""
        info = window_info(game)
        x = info["x"] + info["width"] - TRAY_BUTTON_FROM_RIGHT[0]
        y = info["y"] + TRAY_BUTTON_FROM_RIGHT[1]

        def pressed():
            if self.game_windows():
                run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
            return wait_for(done, timeout=3)

        return wait_for(pressed, timeout=30)

    def hidden(self):
        return not self.game_windows()

    def wm_state(self, wid):
        out = run(["xprop", "-id", str(wid), "WM_STATE"]).stdout
        m = re.search(r"window state: (\w+)", out)
        return m.group(1) if m else None


@unittest.skipUnless(has_gi(), "needs python3-gi for /usr/bin/python3")
class StatusNotifierTray(TrayTestCase):
    def test_item_registers_activates_opens_its_menu_and_comes_back_with_the_watcher(self):
        watcher = self.start_watcher()
        game = self.log_in()
        self.assertTrue(self.press_tray_button(game, self.hidden), "the game window stayed")
        item = watcher.expect("registered")
        self.assertIsNotNone(item, watcher.seen)
        props = item["properties"]
        self.assertEqual(props["ToolTip"], "Thornmere")
        self.assertEqual(props["IconPixmap"], [[48, 48, 48 * 48 * 4, middle_argb(ICON, 48, 48)]])
        self.assertEqual(props["Status"], "Active")
        self.assertIsNone(props["Menu"], "a Menu property keeps hosts from calling ContextMenu")

        # A left click brings the window back and the icon goes.
        watcher.proc.stdin.write("Activate %d %d\n" % WM_LBUTTONUP_POINT)
        self.assertEqual(watcher.expect("called")["error"], None)
        self.assertTrue(wait_for(self.game_windows, timeout=10), "Activate did not bring the window back")
        self.assertIsNotNone(watcher.expect("gone"), "the icon outlived the hidden state")
        screenshot("tray-sni-activated")

        # The context menu opens where the host asked.
        self.assertTrue(self.press_tray_button(game, self.hidden), "the game window stayed")
        self.assertIsNotNone(watcher.expect("registered"), watcher.seen)
        self.assertEqual(self.context_menu(watcher, MENU_POINT, "tray-sni-menu"), MENU_POINT)
        # A host that knows no point sends (0, 0): the menu opens at the pointer.
        run(["xdotool", "mousemove", str(POINTER[0]), str(POINTER[1])])
        self.assertEqual(self.context_menu(watcher, (0, 0), "tray-sni-menu-at-pointer"), POINTER)
        self.assertFalse(self.game_windows(), "dismissing the menu showed the window")

        # A panel restart: the watcher goes and comes back, and the item registers again.
        watcher.proc.send_signal(signal.SIGKILL)
        watcher.proc.wait(5)
        again = self.start_watcher()
        item = again.expect("registered")
        self.assertIsNotNone(item, again.seen)
        self.assertEqual(item["properties"]["ToolTip"], "Thornmere")
        again.proc.stdin.write("Activate %d %d\n" % WM_LBUTTONUP_POINT)
        self.assertTrue(wait_for(self.game_windows, timeout=10), "the re-registered item did not answer")

        # The item ends with its process.
        self.assertTrue(self.press_tray_button(game, self.hidden), "the game window stayed")
        self.assertIsNotNone(again.expect("registered"), again.seen)
        self.client.kill()
        self.assertIsNotNone(again.expect("gone"), "the item outlived its process")

    def test_thirty_context_menu_calls_leave_one_menu_and_each_is_answered(self):
        watcher = self.start_watcher()
        game = self.log_in()
        self.assertTrue(self.press_tray_button(game, self.hidden), "the game window stayed")
        self.assertIsNotNone(watcher.expect("registered"), watcher.seen)
        before = set(self.menu_windows())
        for i in range(30):
            watcher.proc.stdin.write("ContextMenu %d %d\n" % (MENU_POINT[0] + 10 * i, MENU_POINT[1]))
        for i in range(30):
            called = watcher.expect("called")
            self.assertIsNotNone(called, "call %d got no answer" % i)
            self.assertEqual(called["error"], None)
        menus = wait_for(lambda: [w for w in self.menu_windows() if w not in before], timeout=10)
        self.assertEqual(len(menus), 1)
        screenshot("tray-sni-menu-after-thirty-calls")
        # One more call is still answered, and still moves the one menu.
        watcher.proc.stdin.write("ContextMenu %d %d\n" % MENU_POINT)
        self.assertEqual(watcher.expect("called")["error"], None)
        self.assertEqual(len([w for w in self.menu_windows() if w not in before]), 1)
        run(["xdotool", "key", "Escape"])
        self.assertTrue(wait_for(lambda: not [w for w in self.menu_windows() if w not in before], timeout=10))
        self.assertIsNone(self.client.poll())

    def context_menu(self, watcher, point, shot):
        """Asks for the context menu at point; returns where the menu opened, then dismisses it."""
        before = set(self.menu_windows())
        watcher.proc.stdin.write("ContextMenu %d %d\n" % point)
        self.assertEqual(watcher.expect("called")["error"], None)
        menus = wait_for(lambda: [w for w in self.menu_windows() if w not in before], timeout=10)
        self.assertTrue(menus, "no menu opened")
        info = window_info(menus[0])
        screenshot(shot)
        run(["xdotool", "key", "Escape"])
        self.assertTrue(wait_for(lambda: not [w for w in self.menu_windows() if w not in before], timeout=10))
        return info["x"], info["y"]

    def menu_windows(self):
        """Visible override-redirect windows of the client (menus)."""
        out = run(["xwininfo", "-root", "-children"]).stdout
        found = []
        for wid in re.findall(r"^\s+(0x[0-9a-f]+) .*\(\"glider\"", out, re.M):
            attrs = run(["xwininfo", "-id", wid]).stdout
            if "Override Redirect State: yes" in attrs and "Map State: IsViewable" in attrs:
                found.append(int(wid, 16))
        return found


class XEmbedTray(TrayTestCase):
    def setUp(self):
        super().setUp()
        # GDK itself reports "gdk_window_thaw_toplevel_updates: assertion ... failed" now and then on
        # a busy machine once trayer embeds GTK's status icon (only with the XEmbed tray, and on
        # clients older than these tests' other checks too); fatal, it would end the client here.
        self.env.pop("G_DEBUG", None)

    def test_without_a_watcher_trayer_holds_the_icon_and_a_click_brings_the_window_back(self):
        trayer = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                                   "--SetDockType", "false", "--SetPartialStrut", "false"],
                                  env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self._stop, trayer)
        self.assertTrue(wait_for(self.tray_owned, timeout=10), "trayer did not take the tray")
        game = self.log_in()
        self.assertTrue(self.press_tray_button(game, self.hidden), "the game window stayed")
        self.assertIsNone(self.client.poll(), "the client ended")
        # A player clicks the icon once it shows: trayer makes its place before the icon is drawn in it.
        icon = wait_for(lambda: (lambda at: at if at and not screen_is_blank(
            crop(screenshot("tray-xembed-icon"), *at, "tray-xembed-icon-crop")) else None)(self.icon_in_tray()),
            timeout=10, interval=0.2)
        self.assertTrue(icon, "no icon drawn in trayer")
        x, y, w, h = icon
        run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        self.assertTrue(wait_for(self.game_windows, timeout=10), "clicking the icon did not bring the window back")
        self.assertTrue(wait_for(lambda: not self.icon_in_tray(), timeout=10), "the icon stayed")

    def tray_owned(self):
        return '"panel": ("panel" "trayer")' in run(["xwininfo", "-root", "-tree"]).stdout

    def icon_in_tray(self):
        """(x, y, width, height) of the window trayer embeds, or None."""
        out = run(["xwininfo", "-root", "-tree"]).stdout
        m = re.search(r'"panel": \("panel" "trayer"\).*\n.*child.*\n\s+(0x[0-9a-f]+) ', out)
        if not m:
            return None
        info = window_info(int(m.group(1), 16))
        # trayer keeps an empty 1 x 1 socket once the icon has gone.
        if info["map_state"] != "IsViewable" or info["width"] < 8:
            return None
        return info["x"], info["y"], info["width"], info["height"]


class NoTray(TrayTestCase):
    def minimises(self, name):
        game = self.log_in()
        minimised = self.press_tray_button(game, lambda: self.wm_state(game) == "Iconic")
        self.assertTrue(minimised, "the window was not minimised: %s" % self.wm_state(game))
        screenshot(name)

    def test_with_a_session_bus_but_no_watcher_the_button_minimises(self):
        self.minimises("tray-none-minimised")

    def test_without_a_session_bus_the_button_minimises(self):
        del self.env["DBUS_SESSION_BUS_ADDRESS"]
        self.minimises("tray-none-minimised-no-bus")


if __name__ == "__main__":
    unittest.main()
