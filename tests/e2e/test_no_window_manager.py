"""No window manager: the client keeps the login window above the background window it is owned
by, so its buttons and page are shown, take the pointer, and its close button works."""

import re
import unittest

from desktop import (LOGIN_CLOSE, DesktopTestCase, answer_yes, click, crop, differing_pixels, login_and_background,
                     on_screen, question, run, screen_is_blank, screenshot, wait_for)
from player import ACCOUNT_FIELD, VIEW, pixel, simulator_when_free


def stacking():
    """The root's children from the top down, as xwininfo lists them."""
    out = run(["xwininfo", "-root", "-children"]).stdout
    return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]


class WithoutAWindowManager(DesktopTestCase):
    with_window_manager = False

    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)

    def test_the_login_window_is_above_the_background_shown_and_closes(self):
        client = self.start_client()
        pair = login_and_background()
        self.assertTrue(pair, "the login window did not come into view")
        login, back = pair
        above = wait_for(lambda: (lambda order: order.index(login["id"]) < order.index(back["id"]))(stacking()))
        self.assertTrue(above, "the background is above the login window: %s" % stacking())
        self.assertTrue(wait_for(lambda: not screen_is_blank(screenshot("bare-login")), timeout=20, interval=0.2))
        # The page is shown: its account field is drawn white over the skin.
        field = (login["x"] + VIEW[0] + ACCOUNT_FIELD[0], login["y"] + VIEW[1] + ACCOUNT_FIELD[1])
        self.assertTrue(wait_for(lambda: pixel(screenshot("bare-login-page"), *field) == "FFFFFF", timeout=30,
                                 interval=0.3), "the login page is not shown")
        # The close button is shown and takes the pointer: it lights up under it.
        x, y, w, h = on_screen(login, LOGIN_CLOSE)
        before = crop(screenshot("bare-login-close"), x, y, w, h)
        run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
        lit = wait_for(lambda: differing_pixels(before, crop(screenshot("bare-login-hover"), x, y, w, h)) > 0,
                       timeout=20, interval=0.3)
        self.assertTrue(lit, "the close button did not light up under the pointer")
        click(x + w // 2, y + h // 2)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "the close button asked nothing")
        answer_yes(box)
        self.assertEqual(client.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
