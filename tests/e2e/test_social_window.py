"""The social login window on a real desktop: the login page's social button opens it in the
middle of the work area with its frame drawn from the pictures; its caption drags it, its
corner resizes it through the window manager, the page's text can be copied, its close
button closes it, a completed social login still enters the game and Ctrl+Z takes back typing
in the page's field."""

import json
import os
import re
import sys
import unittest

from desktop import (ARTIFACTS, ROOT, DesktopTestCase, client_windows, crop, differing_pixels, run, screenshot,
                     wait_for, window_info)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

SIMULATOR_PORT = "8730"
LOGIN_WIDTH = 1084
QQ_BUTTON = (478, 510)  # in the login window: the login page's QQ login button
PICTURES = os.path.join(ROOT, "res", "glider", "png")
VIEW = (2, 30)  # the page's place in the social login window
HEADING = (50, 22)  # in the page: its heading, "QQ账号登录"
CONFIRM = (50, 93)  # in the page: the confirm button
ACCOUNT_END = (200, 60)  # in the page: the account field, right of its text
PAGE_BACKGROUND = (29, 42, 34)


def pixel(path, x, y):
    out = run(["convert", path, "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
               "-crop", "1x1+%d+%d" % (x, y), "+repage", "info:"]).stdout
    return tuple(int(v) for v in out.split(","))


def picture_pixel(number, x, y):
    return pixel(os.path.join(PICTURES, "%d.png" % number), x, y)


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def differing_share(path, x, y, w, h, reference):
    """The share of pixels of the screenshot's rectangle that differ from reference by more than 10%."""
    return differing_pixels(crop(path, x, y, w, h), reference, "10%") / float(w * h)


def work_area():
    out = run(["xprop", "-root", "_NET_WORKAREA"]).stdout
    return [int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])[:4]]


class SocialLoginWindow(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = Simulator("--port", SIMULATOR_PORT)
        self.addCleanup(self.sim.stop)

    def records(self, fn):
        return [r for r in self.sim.log() if r["path"] == "/record" and r["params"].get("fn") == fn]

    def login_loads(self):
        return len([r for r in self.sim.log() if r["path"] == "/controller/client.php"])

    def windows(self):
        return {w: window_info(w) for w in client_windows(visible=True)}

    def open_social_window(self):
        self.start_client()
        login = wait_for(lambda: [i for i in self.windows().values() if i["width"] == LOGIN_WIDTH], timeout=20)
        self.assertTrue(login, "the login window did not come into view")
        self.login = login[0]
        self.assertTrue(wait_for(self.login_loads))
        # The page's script may still be starting when the window shows: press again only
        # when a press opened nothing (a second window would replace the first).
        def social_windows():
            return [w for w, i in self.windows().items() if (i["width"], i["height"]) == (800, 600)]

        for _ in range(3):
            run(["xdotool", "mousemove", str(self.login["x"] + QQ_BUTTON[0]), str(self.login["y"] + QQ_BUTTON[1]),
                 "click", "1"])
            found = wait_for(social_windows, timeout=10)
            if found:
                break
        self.social = found and found[0]
        self.assertTrue(self.social, "the social login window did not open")
        return window_info(self.social)

    def at(self, x, y):
        info = window_info(self.social)
        return str(info["x"] + x), str(info["y"] + y)

    def drag(self, start, offset, done):
        """Presses at start (window coordinates) and moves by offset until done() holds."""
        sx, sy = (int(v) for v in self.at(*start))
        run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", "1"])
        steps = iter(range(1000))

        # The window manager takes over a moment after the press: keep moving until it follows.
        def followed():
            step = next(steps)
            run(["xdotool", "mousemove", str(sx + offset[0] - step % 2), str(sy + offset[1])])
            run(["xdotool", "mousemove", str(sx + offset[0]), str(sy + offset[1])])
            return done()

        result = wait_for(followed, timeout=10, interval=0.1)
        run(["xdotool", "mouseup", "1"])
        return result

    def test_opens_centred_with_its_frame_moves_resizes_copies_and_closes(self):
        info = self.open_social_window()
        left, top, right, bottom = work_area()
        self.assertEqual((info["x"], info["y"]), ((left + right - 800) // 2, (top + bottom - 600) // 2))

        x0, y0, w, h = info["x"], info["y"], 800, 600
        metal, deep = picture_pixel(224, 0, 100), picture_pixel(224, 1, 100)
        frame = {
            "left border": ((x0, y0 + 300), metal), "left border inside": ((x0 + 1, y0 + 300), deep),
            "right border": ((x0 + w - 2, y0 + 300), metal), "right border outside": ((x0 + w - 1, y0 + 300), deep),
            "bottom border": ((x0 + 400, y0 + h - 1), picture_pixel(225, 100, 1)),
            "bottom border inside": ((x0 + 400, y0 + h - 2), picture_pixel(225, 100, 0)),
        }

        def wrong_frame(path):
            return [(name, pixel(path, px, py), want) for name, ((px, py), want) in frame.items()
                    if not near(pixel(path, px, py), want)]

        # The page and the frame reach the screen in their own time on a busy machine.
        def painted():
            path = screenshot("social-window")
            page = pixel(path, info["x"] + VIEW[0] + 400, info["y"] + VIEW[1] + 300)
            return path if near(page, PAGE_BACKGROUND) and not wrong_frame(path) else None

        shot = wait_for(painted, timeout=20, interval=0.5)
        last = os.path.join(ARTIFACTS, "social-window.png")
        self.assertTrue(shot, ("the social page or the frame was not drawn", wrong_frame(last)))
        # The caption is the 18 x 18 picture stretched over 30 rows; the close button sits on it.
        caption = os.path.join(self.home, "caption.png")
        run(["convert", os.path.join(PICTURES, "223.png"), "-resize", "200x30!", caption])
        self.assertLess(differing_share(shot, x0 + 300, y0, 200, 30, caption), 0.05)
        close = os.path.join(self.home, "close.png")
        run(["convert", caption, "-crop", "28x28+0+0", "+repage", os.path.join(PICTURES, "228.png"),
             "-composite", close])
        self.assertLess(differing_share(shot, x0 + w - 28, y0, 28, 28, close), 0.1)

        # The caption drags the window.
        moved = self.drag((400, 15), (-150, -100), lambda: window_info(self.social)["x"] != x0)
        self.assertTrue(moved, "the window did not follow the caption")
        self.assertTrue(wait_for(lambda: (window_info(self.social)["x"], window_info(self.social)["y"])
                                 == (x0 - 150, y0 - 100)), window_info(self.social))

        # The bottom-right corner resizes it, larger and then smaller than it was; the frame
        # and the page follow the next move.
        bottom_metal = frame["bottom border"][1]
        for size in ((900, 650), (700, 500)):
            now = window_info(self.social)
            offset = (size[0] - now["width"], size[1] - now["height"])
            resized = self.drag((now["width"] - 2, now["height"] - 2), offset,
                                lambda: (window_info(self.social)["width"], window_info(self.social)["height"]) == size)
            self.assertTrue(resized, (size, window_info(self.social)))
            info = window_info(self.social)
            x0, y0, w, h = info["x"], info["y"], size[0], size[1]
            moves = iter(range(1000))

            def relaid():
                # A move the window manager's drag may still have taken is made again.
                run(["xdotool", "mousemove", str(x0 + 300 + next(moves) % 2), str(y0 + 15)])
                path = screenshot("social-window-%dx%d" % size)
                ok = (near(pixel(path, x0 + w - 2, y0 + 300), metal)
                      and near(pixel(path, x0 + 400, y0 + h - 1), bottom_metal)
                      and near(pixel(path, x0 + w - 30, y0 + h - 30), PAGE_BACKGROUND))
                return path if ok else None

            self.assertTrue(wait_for(relaid, timeout=10, interval=0.3), ("the frame or the page did not follow", size))

        # Text selected in the page is copied with Ctrl+C.
        run(["xdotool", "mousemove", *self.at(VIEW[0] + HEADING[0], VIEW[1] + HEADING[1]),
             "click", "--repeat", "3", "--delay", "80", "1"])
        run(["xdotool", "key", "ctrl+c"])
        copied = wait_for(lambda: run(["xclip", "-o", "-selection", "clipboard"]).stdout.strip(), timeout=5)
        self.assertEqual(copied, "QQ账号登录")

        # The close button closes it and tells the login page nothing.
        loads = self.login_loads()
        run(["xdotool", "mousemove", *self.at(w - 14, 14), "click", "1"])
        self.assertTrue(wait_for(lambda: self.social not in client_windows(visible=True)))
        screenshot("social-window-closed")
        self.assertEqual(self.records("WebSuperCall"), [])
        self.assertEqual(self.login_loads(), loads)
        self.assertIn(self.login["width"], [i["width"] for i in self.windows().values()])

    def test_a_corner_dragged_past_the_opposite_one_stops_at_the_smallest_size_and_it_grows_again(self):
        self.open_social_window()
        smallest = (210 + 3 + 28 + 3 + 28, 64)  # the caption's title and buttons; as much again below
        metal = picture_pixel(224, 0, 100)

        def size():
            info = window_info(self.social)
            return info["width"], info["height"]

        def relaid(w, h):
            """The frame and the page are placed anew once the pointer crosses the caption: then the
            right border is drawn at the window's right edge, where the page was or beyond it."""
            moves = iter(range(1000))

            def drawn():
                run(["xdotool", "mousemove", *self.at(100 + next(moves) % 2, 15)])
                x, y = (int(v) for v in self.at(w - 2, h - 12))
                return near(pixel(screenshot("social-window-%dx%d" % (w, h)), x, y), metal)

            return wait_for(drawn, timeout=10, interval=0.3)

        shrunk = self.drag((798, 598), (-1200, -900), lambda: size() == smallest)
        self.assertTrue(shrunk, size())
        w, h = smallest
        self.assertTrue(relaid(w, h), "the frame did not follow the smallest size")
        grown = self.drag((w - 2, h - 2), (400, 300), lambda: size() == (w + 400, h + 300))
        self.assertTrue(grown, size())
        self.assertTrue(relaid(w + 400, h + 300), "the frame did not follow the larger size")

    def test_completing_the_social_login_closes_it_and_enters_the_game(self):
        self.open_social_window()
        confirm = self.at(VIEW[0] + CONFIRM[0], VIEW[1] + CONFIRM[1])

        def completed():
            if not self.records("DoSuperCall"):
                run(["xdotool", "mousemove", *confirm, "click", "1"])
            return self.records("WebSuperCall")

        self.assertTrue(wait_for(completed, timeout=20, interval=1.0), "the login page was not told")
        self.assertTrue(wait_for(lambda: self.social not in client_windows(visible=True)))
        game = wait_for(lambda: [r for r in self.sim.log() if r["path"] == "/game/play.php"], timeout=20)
        self.assertTrue(game, "the game was not entered")
        self.assertEqual(game[-1]["params"].get("wd_username"), "qq_user01")
        screenshot("social-window-game")

    def test_ctrl_z_in_the_page_takes_back_the_last_typing(self):
        info = self.open_social_window()
        # Keys typed before the page is drawn have no field to go to.
        self.assertTrue(wait_for(lambda: near(pixel(screenshot("social-window-page"), info["x"] + 400, info["y"] + 300),
                                              PAGE_BACKGROUND), timeout=20), "the page was not drawn")
        run(["xdotool", "mousemove", *self.at(VIEW[0] + ACCOUNT_END[0], VIEW[1] + ACCOUNT_END[1]), "click", "1"])
        self.assertTrue(wait_for(lambda: run(["xdotool", "getwindowfocus"]).stdout.strip() == str(self.social),
                                 timeout=20), "the social login window never had the keyboard focus")
        # Moving the caret ends the first typing, so undo takes back only the second.
        run(["xdotool", "type", "keep"])
        run(["xdotool", "key", "Left", "Right"])
        run(["xdotool", "type", "drop"])
        run(["xdotool", "key", "ctrl+z"])
        run(["xdotool", "mousemove", *self.at(VIEW[0] + CONFIRM[0], VIEW[1] + CONFIRM[1]), "click", "1"])
        self.assertTrue(wait_for(lambda: self.records("DoSuperCall"), timeout=20), "the page was not confirmed")
        text = json.loads(self.records("DoSuperCall")[0]["params"]["b"])
        self.assertEqual(text["loginaccount"], "qq_user01keep")


if __name__ == "__main__":
    unittest.main()
