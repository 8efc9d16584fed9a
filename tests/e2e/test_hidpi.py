"""The client at GDK_SCALE=2 on a 3840 x 2160 screen of the test's own: a hover repaint of a login
window button and of a game window button changes only pixels inside the button's scaled
rectangle, and the skin is drawn from its 2x art: the scaled window's pixels are not the 1x art
with each pixel doubled."""

import os
import subprocess
import unittest

from desktop import ARTIFACTS, ROOT, DesktopTestCase, client_windows, crop, run, screenshot, wait_for, window_info
from player import simulator_when_free

PICTURES = os.path.join(ROOT, "res", "glider")
SCALE = 2
SCREEN = (3840, 2160)
LOGIN_SIZE = (1084, 685)
LOGIN_VIEW = (312, 301, 640, 363)  # the login page in the login window: x, y, width, height
ACCOUNT_FIELD = (130, 59)  # in the login page
LOGIN_BUTTON = (52, 157)
SITE_BUTTON = (366, 254, 125, 34)
TITLE = (50, 140, 300, 60)  # the background window's title, seen through the login window
CLOSE_BUTTON = (975, 213, 32, 32)
GAME_CLOSE = (-30, 1, 30, 24)  # from the game window's right edge
GAME_MENU = (-160, 5, 26, 21)


def rgb(path):
    """The picture's pixels as (width, height, bytes of R, G, B)."""
    size = run(["identify", "-format", "%w %h", path]).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "RGB:-"], capture_output=True, timeout=20,
                          check=True).stdout
    return int(size[0]), int(size[1]), data


def changed_box(before, after):
    """The bounding box (left, top, right, bottom) of the pixels that differ, or None."""
    width, height, a = rgb(before)
    _, _, b = rgb(after)
    box = None
    for y in range(height):
        row = y * width * 3
        if a[row:row + width * 3] == b[row:row + width * 3]:
            continue
        for x in range(width):
            i = row + x * 3
            if a[i:i + 3] != b[i:i + 3]:
                box = (x, y, x + 1, y + 1) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x + 1),
                                                               max(box[3], y + 1))
    return box


def art_match(shot, art, x, y, tolerance=2):
    """The share of the art's opaque pixels from (x, y), the shot's size, that the shot shows (each channel
    within tolerance)."""
    width, height, shown = rgb(shot)
    picture = subprocess.run(["convert", art, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", "-depth",
                              "8", "RGBA:-"], capture_output=True, timeout=20, check=True).stdout
    opaque = same = 0
    for i in range(width * height):
        if picture[i * 4 + 3] != 255:
            continue
        opaque += 1
        same += all(abs(picture[i * 4 + c] - shown[i * 3 + c]) <= tolerance for c in range(3))
    return same / opaque if opaque else 0.0


def doubled_blocks(path):
    """How many of the picture's 2 x 2 blocks are four equal pixels, and how many blocks it has."""
    width, height, data = rgb(path)
    same = total = 0
    for y in range(0, height - 1, 2):
        for x in range(0, width - 1, 2):
            px = [data[((y + dy) * width + x + dx) * 3:((y + dy) * width + x + dx) * 3 + 3]
                  for dy in (0, 1) for dx in (0, 1)]
            total += 1
            same += px.count(px[0]) == 4
    return same, total


class ScaledDesktop(DesktopTestCase):
    """The client at GDK_SCALE=2, its login window in view."""

    screen = SCREEN
    dpi_scale = None  # GDK_DPI_SCALE, when set

    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)
        self.env["GDK_SCALE"] = str(SCALE)
        if self.dpi_scale:
            self.env["GDK_DPI_SCALE"] = self.dpi_scale
        self.program = self.start_client()
        shown = wait_for(lambda: self.login_window(), timeout=60)
        if not shown:
            self.program.kill()
            self.fail("the login window did not come into view: " + self.program.communicate(timeout=30)[1][-3000:])
        self.login = shown

    def login_window(self):
        """The login window's geometry and id (the last of the windows of its size: above the background)."""
        found = None
        for wid in client_windows(visible=True):
            info = window_info(wid)
            if (info["width"], info["height"]) == (LOGIN_SIZE[0] * SCALE, LOGIN_SIZE[1] * SCALE):
                found = dict(info, id=wid)
        return found

    def scaled(self, origin, rect):
        """A window's rectangle (x, y, width, height in its own pixels) on the screen."""
        x, y, w, h = rect
        return origin[0] + x * SCALE, origin[1] + y * SCALE, w * SCALE, h * SCALE

    def settled_shot(self, name, area):
        """A screenshot of area once two in a row show the same pixels there."""
        last = [None]

        def still():
            shot = crop(screenshot(name), *area, name=name + "-%d" % len(os.listdir(ARTIFACTS)))
            same = last[0] is not None and run(["compare", "-metric", "AE", last[0], shot, "null:"]).stderr.strip() == "0"
            last[0] = shot
            return shot if same else None

        shot = wait_for(still, timeout=30, interval=0.3)
        self.assertTrue(shot, "%s never stopped changing" % name)
        return shot

    def assert_hover_lands_on(self, name, area, button):
        """Hovers the button (screen rectangle) and checks every pixel the repaint changed in area lies inside it."""
        # Away from every button, on our own pixels (the middle of the area).
        run(["xdotool", "mousemove", str(area[0] + area[2] // 2), str(area[1] + area[3] // 2)])
        before = self.settled_shot(name + "-before", area)
        run(["xdotool", "mousemove", str(button[0] + button[2] // 2), str(button[1] + button[3] // 2)])
        box = wait_for(lambda: changed_box(before, crop(screenshot(name + "-after"), *area, name=name + "-after")),
                       timeout=20, interval=0.3)
        self.assertTrue(box, "hovering %s changed nothing on the screen" % name)
        left, top = button[0] - area[0], button[1] - area[1]
        inside = (left, top, left + button[2], top + button[3])
        self.assertTrue(box[0] >= inside[0] and box[1] >= inside[1] and box[2] <= inside[2] and box[3] <= inside[3],
                        "%s: changed pixels %s outside the button's scaled rectangle %s" % (name, box, inside))
        # A whole button's worth changed, not a corner of it.
        self.assertGreater((box[2] - box[0]) * (box[3] - box[1]), button[2] * button[3] // 4, box)

    def login_area(self):
        """The login window without its page, which is the page's to repaint."""
        x, y = self.login["x"], self.login["y"]
        return x, y, LOGIN_SIZE[0] * SCALE, LOGIN_VIEW[1] * SCALE



class ScaledClient(ScaledDesktop):
    def test_a_login_button_hover_repaints_the_button_only(self):
        origin = (self.login["x"], self.login["y"])
        for name, rect in (("login-site", SITE_BUTTON), ("login-close", CLOSE_BUTTON)):
            self.assert_hover_lands_on("hidpi-" + name, self.login_area(), self.scaled(origin, rect))

    def test_the_skin_is_drawn_from_its_2x_art(self):
        origin = (self.login["x"], self.login["y"])
        run(["xdotool", "mousemove", str(origin[0] + 10), str(origin[1] + 10)])
        # A login window button, and the background window's art where the login window is clear.
        for name, rect, art in (("button", SITE_BUTTON, "194"), ("title", TITLE, "170")):
            shot = self.settled_shot("hidpi-skin-" + name, self.scaled(origin, rect))
            same, total = doubled_blocks(shot)
            # The 1x picture doubled would make every 2 x 2 block one colour.
            self.assertLess(same, total * 0.9, "%s: %d of %d blocks are doubled pixels" % (name, same, total))
            offset = (0, 0) if name == "button" else (rect[0] * SCALE, rect[1] * SCALE)
            share = art_match(shot, os.path.join(PICTURES, "png2x", art + ".png"), *offset)
            self.assertGreater(share, 0.95, "%s: %.2f of the 2x art's pixels shown" % (name, share))

    def test_a_game_window_button_hover_repaints_the_button_only(self):
        ox, oy = self.login["x"] + LOGIN_VIEW[0] * SCALE, self.login["y"] + LOGIN_VIEW[1] * SCALE

        def game():
            for wid in client_windows(visible=True):
                info = window_info(wid)
                if info["width"] >= 1250 * SCALE and info["map_state"] == "IsViewable":
                    return info
            return None

        def attempt():
            found = game()
            if not found:
                run(["xdotool", "mousemove", str(ox + ACCOUNT_FIELD[0] * SCALE), str(oy + ACCOUNT_FIELD[1] * SCALE),
                     "click", "1"])
                run(["xdotool", "key", "ctrl+a", "type", "--delay", "20", "bob"])
                run(["xdotool", "mousemove", str(ox + LOGIN_BUTTON[0] * SCALE), str(oy + LOGIN_BUTTON[1] * SCALE),
                     "click", "1"])
            return found or wait_for(game, timeout=5)

        info = wait_for(attempt, timeout=90, interval=0.5)
        self.assertTrue(info, "the game window did not open")
        bar = (info["x"], info["y"], info["width"], 27 * SCALE)
        right = (info["x"] + info["width"], info["y"])
        for name, rect in (("game-close", GAME_CLOSE), ("game-menu", GAME_MENU)):
            x, y, w, h = rect
            button = (right[0] + x * SCALE, right[1] + y * SCALE, w * SCALE, h * SCALE)
            self.assert_hover_lands_on("hidpi-" + name, bar, button)


class ScaledClientWithFractionalTextScale(ScaledDesktop):
    """GDK_DPI_SCALE=1.5 with it (a desktop's 3x text): the skin's size, repaints and art stay as they are."""

    dpi_scale = "1.5"
    test_a_login_button_hover_repaints_the_button_only = ScaledClient.test_a_login_button_hover_repaints_the_button_only
    test_the_skin_is_drawn_from_its_2x_art = ScaledClient.test_the_skin_is_drawn_from_its_2x_art


if __name__ == "__main__":
    unittest.main()
