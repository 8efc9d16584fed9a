"""The desktop the end-to-end tests run on: Xvfb (through tests/support/own_desktop.py), openbox, and helpers
to find and inspect the client's X windows with xdotool and xwininfo."""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("GLIDER_BUILD", os.path.join(ROOT, "build"))
ARTIFACTS = os.environ.get("GLIDER_ARTIFACTS", os.path.join(BUILD, "test-artifacts"))


def wait_for(cond, timeout=10.0, interval=0.05):
    """Polls cond until it returns a true value or the deadline passes; returns the value."""
    deadline = time.monotonic() + timeout
    while True:
        value = cond()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def wait_while_progressing(cond, progress, stall, interval=0.2):
    """Polls cond until it returns a true value, for as long as progress() keeps changing: fails
    (returns the false value) only once progress() has stayed the same for `stall` seconds."""
    last, since = progress(), time.monotonic()
    while True:
        value = cond()
        if value:
            return value
        now = progress()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= stall:
            return value
        time.sleep(interval)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=20, **kw)


def search_windows(*criteria):
    """The ids `xdotool search` prints for the criteria. A window that goes while xdotool walks the tree (a
    question box closing) ends the search with BadWindow and nothing printed: the search is made again."""
    for _ in range(100):
        result = run(["xdotool", "search", *criteria])
        if "BadWindow" not in result.stderr:
            return result.stdout.split()
    raise AssertionError("xdotool search kept failing: " + result.stderr)


def client_windows(name="Thornmere", visible=False):
    criteria = ["--onlyvisible"] if visible else []
    return [int(w) for w in search_windows(*criteria, "--name", "^%s$" % name)]


def viewable_windows():
    """The viewable windows right on the root window (window manager frames, menus, popups)."""
    return set(search_windows("--onlyvisible", "--maxdepth", "1", "--name", "--class", "--classname", ""))


def window_info(wid):
    """Absolute position, size and map state from xwininfo."""
    out = run(["xwininfo", "-id", str(wid)]).stdout
    def field(label):
        m = re.search(r"%s:\s+(-?\d+)" % re.escape(label), out)
        return int(m.group(1)) if m else None
    state = re.search(r"Map State:\s+(\w+)", out)
    return {
        "x": field("Absolute upper-left X"),
        "y": field("Absolute upper-left Y"),
        "width": field("Width"),
        "height": field("Height"),
        "map_state": state.group(1) if state else None,
    }


def screenshot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name + ".png")
    run(["import", "-window", "root", path])
    return path


def crop(path, x, y, w, h, name=None):
    """A rectangle of a screenshot as a picture of its own: ARTIFACTS/name.png, or beside the screenshot."""
    out = os.path.join(ARTIFACTS, name + ".png") if name else path[:-4] + "-%d-%d.png" % (x, y)
    run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", out])
    return out


def differing_pixels(a, b, fuzz="0%"):
    """How many pixels of two pictures differ by more than fuzz (compare writes the count to stderr)."""
    result = run(["compare", "-fuzz", fuzz, "-metric", "AE", a, b, "null:"])
    return int(float(result.stderr.split()[0]))


def screen_is_blank(path):
    """True when every pixel of the screenshot has the same colour."""
    out = run(["convert", path, "-format", "%k", "info:"]).stdout.strip()
    return out == "1"


def question():
    """The confirmation on screen (its caption is "提示"), or None."""
    found = search_windows("--onlyvisible", "--name", "^提示$")
    return int(found[0]) if found else None


LOGIN_VIEW = (312, 301, 640, 363)  # the login page in the login window: x, y, width, height


def log_in_until(login, found, name="tester", timeout=60):
    """Logs in on the login page of the login window `login` (window_info) until found()
    returns a value, and returns it (None at the deadline). The page may still be starting
    its script, so the name is typed again now and then."""
    x = login["x"] + LOGIN_VIEW[0] + LOGIN_VIEW[2] - 40
    y = login["y"] + LOGIN_VIEW[1] + LOGIN_VIEW[3] - 20
    last = [0.0]

    def attempt():
        value = found()
        if value:
            return value
        if time.monotonic() - last[0] > 5:
            last[0] = time.monotonic()
            run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
            run(["xdotool", "key", "Tab", "type", name])
            run(["xdotool", "key", "Return"])
        return None

    return wait_for(attempt, timeout=timeout, interval=0.2)


def start_window_manager():
    """openbox on the display; a start can fail while the previous one lets go of it."""
    with tempfile.TemporaryFile("w+") as log:
        for _ in range(3):
            wm = subprocess.Popen(["openbox", "--replace", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=log)
            if wait_for(lambda: wm.poll() is None and window_manager_check() is not None, timeout=10):
                return wm
            wm.kill()
            wm.wait()
        log.seek(0)
        raise RuntimeError("openbox did not take the display: " + log.read())


def window_manager_check():
    """The window the running window manager names on the root window, or None."""
    out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    if not m:
        return None
    # The property outlives a window manager that was stopped: the window must exist.
    return m.group(1) if run(["xwininfo", "-id", m.group(1)]).returncode == 0 else None


def display_keeps_state():
    """False when the X server resets as its last client leaves (Xvfb without -noreset): a client
    that connects during the reset is dropped, so the client under test could not open the display."""
    run(["xprop", "-root", "-f", "_GLIDER_E2E_MARK", "8s", "-set", "_GLIDER_E2E_MARK", "kept"])
    return '"kept"' in run(["xprop", "-root", "_GLIDER_E2E_MARK"]).stdout


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_display():
    """A display number no X server holds (nor its lock) now."""
    for number in range(200, 400):
        if not os.path.exists("/tmp/.X%d-lock" % number) and not os.path.exists("/tmp/.X11-unix/X%d" % number):
            return number
    raise RuntimeError("no free X display number")


def display_answers(display):
    return run(["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"]).returncode == 0


DUMMY_XORG_CONF = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %d %d
  EndSubSection
EndSection
"""


class XServer:
    """An X server of a test's own, for a screen other than the one the suite runs on: Xvfb with one
    screen of the given size, or, with monitors (a list of (width, height, x, y, primary)), Xorg's
    dummy driver with one output per monitor, so GDK sees each as a monitor of its own."""

    def __init__(self, width=1920, height=1080, monitors=None):
        self.dir = tempfile.mkdtemp(prefix="glider-x-")
        self.proc = None
        for _ in range(5):
            number = free_display()
            self.display = ":%d" % number
            if monitors:
                right = max(m[0] + m[2] for m in monitors)
                bottom = max(m[1] + m[3] for m in monitors)
                conf = os.path.join(self.dir, "xorg.conf")
                with open(conf, "w") as f:
                    f.write(DUMMY_XORG_CONF % (right, bottom))
                command = ["Xorg", self.display, "-noreset", "-nolisten", "tcp", "-config", conf,
                           "-configdir", self.dir, "-logfile", os.path.join(self.dir, "xorg.log")]
            else:
                command = ["Xvfb", self.display, "-noreset", "-nolisten", "tcp", "-screen", "0",
                           "%dx%dx24" % (width, height)]
            self.log = open(os.path.join(self.dir, "server.log"), "w")
            self.proc = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)
            if wait_for(lambda: self.proc.poll() is not None or display_answers(self.display), timeout=30) \
                    and self.proc.poll() is None:
                break
            self.stop()  # another server took the number meanwhile: try the next
        else:
            raise RuntimeError("no X server started: " + " ".join(command))
        if monitors:
            self.lay_out(monitors)

    def xrandr(self, *args):
        result = run(["xrandr", "-display", self.display] + list(args))
        if result.returncode != 0:
            raise RuntimeError("xrandr %s: %s" % (" ".join(args), result.stderr))

    def lay_out(self, monitors):
        """Each monitor on an output of its own, at its place; the dummy connects an output once it has a mode."""
        for i, (width, height, x, y, primary) in enumerate(monitors):
            output = "DUMMY%d" % i
            mode = "%dx%d" % (width, height)
            if i > 0:
                self.xrandr("--addmode", output, mode)
            self.xrandr(*(["--output", output, "--mode", mode, "--pos", "%dx%d" % (x, y)] +
                          (["--primary"] if primary else [])))
        # The server looks at the outputs again when asked for its resources; until then a client that
        # reads only the current ones (GDK) still finds the new outputs disconnected.
        self.xrandr("--query")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(30)
        if self.proc:
            self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class DesktopTestCase(unittest.TestCase):
    """Starts a window manager on the Xvfb display and gives each test a fresh home."""

    window_manager = None
    compositor = None
    with_window_manager = True
    with_compositor = False
    # A screen of the class's own (width, height), or monitors as XServer takes them; None: the
    # display the suite runs on.
    screen = None
    monitors = None
    server = None

    @classmethod
    def setUpClass(cls):
        if cls.screen or cls.monitors:
            cls.server = XServer(*(cls.screen or ()), monitors=cls.monitors)
            cls.addClassCleanup(cls.stop_server, os.environ.get("DISPLAY"))
            os.environ["DISPLAY"] = cls.server.display
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("needs an X display (run under tests/support/own_desktop.py)")
        if not display_keeps_state():
            raise RuntimeError("the X server resets between clients: start Xvfb with -noreset")
        if not cls.with_window_manager:
            return
        cls.window_manager = start_window_manager()
        if cls.with_compositor:
            # Translucent windows need a compositing manager; the client works either way.
            cls.compositor = subprocess.Popen(["xcompmgr"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        if cls.compositor:
            cls.compositor.terminate()
            cls.compositor.wait(5)
            cls.compositor = None
        if cls.window_manager:
            cls.window_manager.terminate()
            cls.window_manager.wait(5)
            cls.window_manager = None

    @classmethod
    def stop_server(cls, suite_display):
        cls.server.stop()
        cls.server = None
        if suite_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = suite_display

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="glider-e2e-")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "NO_AT_BRIDGE": "1",
            # A GTK or GLib critical is a fault of the client: it ends the process.
            "G_DEBUG": "fatal-criticals",
        })
        os.makedirs(self.env["TMPDIR"])
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                # A killed sanitizer build with a large heap takes a while to go on a busy machine.
                p.wait(60)
        shutil.rmtree(self.home, ignore_errors=True)

    def host_env(self):
        """The environment for glider-host: LeakSanitizer's tracer crashes (signal 11) when it stops
        the threads of a host that has run the library, so the host's exit is not leak-checked."""
        env = dict(self.env)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        return env

    def start_client(self, *args):
        p = subprocess.Popen([os.path.join(BUILD, "glider")] + list(args), env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(p)
        return p


LOGIN_CLOSE = (975, 213, 32, 32)  # the login window's buttons: x, y, width, height
LOGIN_MINIMIZE = (943, 234, 29, 29)


def login_and_background(timeout=30):
    """Once the start-up windows are in view: (login, background) as window_info, with their ids
    under "id"; the login window is the one transient for the other. None at the deadline."""
    def shown():
        windows = client_windows(visible=True)
        if len(windows) < 2:
            return None
        infos = []
        for wid in windows:
            info = window_info(wid)
            info["id"] = wid
            info["owner"] = re.search(r"window id # (0x[0-9a-f]+)",
                                      run(["xprop", "-id", str(wid), "WM_TRANSIENT_FOR"]).stdout)
            infos.append(info)
        login = [i for i in infos if i["owner"]]
        back = [i for i in infos if not i["owner"]]
        return (login[0], back[0]) if login and back else None

    return wait_for(shown, timeout=timeout)


def inside(rect, area):
    """rect (x, y, width, height) lies inside area (x, y, width, height)."""
    return (rect[0] >= area[0] and rect[1] >= area[1] and rect[0] + rect[2] <= area[0] + area[2]
            and rect[1] + rect[3] <= area[1] + area[3])


def on_screen(info, rect):
    """A rectangle of a window (x, y, width, height in it) on the screen."""
    return (info["x"] + rect[0], info["y"] + rect[1], rect[2], rect[3])


def click(x, y):
    run(["xdotool", "mousemove", str(x), str(y), "click", "1"])


def answer_yes(box):
    """Answers the question with Yes (Alt+Y), with or without a window manager to give it the keyboard."""
    if window_manager_check():
        run(["xdotool", "windowactivate", "--sync", str(box), "key", "alt+y"])
    else:
        info = window_info(box)
        # Without a window manager the keyboard goes to the window under the pointer.
        run(["xdotool", "mousemove", str(info["x"] + info["width"] // 2), str(info["y"] + 8), "key", "alt+y"])
