"""Small screens: on 800 x 600 the login window keeps its close and minimise buttons on the
screen, both work, and dragging the pair keeps the skin drawn; on 1024 x 768 the windowed game
window lies inside the work area and its close button works."""

import unittest

from desktop import (LOGIN_CLOSE, LOGIN_MINIMIZE, DesktopTestCase, answer_yes, click, client_windows, crop,
                     differing_pixels, inside, log_in_until, login_and_background, on_screen, question, run,
                     screen_is_blank, screenshot, wait_for, window_info)
from player import simulator_when_free

CARD_PIXEL = (295, 400)  # the background's picture beside the login page, under the key colour
STILL_PART = (250, 60, 700, 230)  # above the page: shadow, card edge and buttons; x, y, width, height
GAME_CLOSE = (-30, 1, 30, 24)  # from the game window's right edge
GAME_MAX = (-58, 1, 28, 24)


class SmallScreen(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)

    def login_window(self):
        self.client = self.start_client()
        pair = login_and_background()
        self.assertTrue(pair, "the login window did not come into view")
        login, back = pair
        self.assertEqual((login["x"], login["y"]), (back["x"], back["y"]))
        self.assertTrue(wait_for(lambda: not screen_is_blank(screenshot("small-login")), timeout=20, interval=0.2))
        return login

    def screen_area(self):
        width, height = self.screen
        return (0, 0, width, height)


class LoginOn800x600(SmallScreen):
    screen = (800, 600)

    def test_the_buttons_are_on_the_screen_and_minimise_works(self):
        login = self.login_window()
        for button in (LOGIN_CLOSE, LOGIN_MINIMIZE):
            self.assertTrue(inside(on_screen(login, button), self.screen_area()), (login, button))
        x, y, w, h = on_screen(login, LOGIN_MINIMIZE)
        click(x + w // 2, y + h // 2)
        self.assertTrue(wait_for(lambda: client_windows(visible=True) == [], timeout=20),
                        "the minimise button left the windows on the screen")

    def test_the_close_button_asks_and_yes_ends_the_client(self):
        login = self.login_window()
        x, y, w, h = on_screen(login, LOGIN_CLOSE)
        click(x + w // 2, y + h // 2)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "the close button asked nothing")
        answer_yes(box)
        self.assertEqual(self.client.wait(timeout=60), 0)

    def test_a_drag_keeps_the_frame_picture(self):
        login = self.login_window()
        part = STILL_PART

        def still(info, name):
            return crop(screenshot(name), info["x"] + part[0], info["y"] + part[1], part[2], part[3])

        before = still(login, "small-drag-before")
        sx, sy = login["x"] + CARD_PIXEL[0], login["y"] + CARD_PIXEL[1]
        run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", "1"])
        target = (login["x"] + 20, login["y"] + 20)
        # The window manager takes the drag over a moment after the press: keep moving until it follows.
        steps = iter(range(1000))

        def dragged():
            run(["xdotool", "mousemove", str(sx + 20 - next(steps) % 2), str(sy + 20)])
            run(["xdotool", "mousemove", str(sx + 20), str(sy + 20)])
            return any((window_info(w)["x"], window_info(w)["y"]) != (login["x"], login["y"])
                       for w in client_windows(visible=True))

        moved = wait_for(dragged, timeout=20, interval=0.1)
        run(["xdotool", "mouseup", "1"])
        self.assertTrue(moved, "the windows did not follow the drag")

        def at_target():
            now = [window_info(w) for w in client_windows(visible=True)]
            return len(now) == 2 and all((i["x"], i["y"]) == target for i in now)

        self.assertTrue(wait_for(at_target, timeout=20), [window_info(w) for w in client_windows(visible=True)])
        moved_login = dict(login, x=target[0], y=target[1])
        same = wait_for(lambda: differing_pixels(before, still(moved_login, "small-drag-after"), "2%") == 0,
                        timeout=15, interval=0.3)
        self.assertTrue(same, "the skin changed in the drag: compare %s with %s" % (
            before, still(moved_login, "small-drag-after")))
        # The whole window still takes presses: the close button asks.
        x, y, w, h = on_screen(moved_login, LOGIN_CLOSE)
        click(x + w // 2, y + h // 2)
        self.assertTrue(wait_for(question, timeout=30), "the close button asked nothing after the drag")


class GameOn1024x768(SmallScreen):
    screen = (1024, 768)

    def test_the_windowed_game_window_lies_inside_the_work_area_and_closes(self):
        login = self.login_window()

        def game():
            for wid in client_windows(visible=True):
                info = window_info(wid)
                if info["width"] == 1024 and info["map_state"] == "IsViewable":
                    info["id"] = wid
                    return info
            return None

        info = log_in_until(login, game)
        self.assertTrue(info, "the game window did not open")
        self.assertEqual((info["x"], info["y"], info["height"]), (0, 0, 768))
        x, y, w, h = on_screen(info, (info["width"] + GAME_MAX[0],) + GAME_MAX[1:])

        click(x + w // 2, y + h // 2)

        def windowed():
            now = window_info(info["id"])
            return now if (now["x"], now["y"], now["width"], now["height"]) == (0, 34, 1024, 700) else None

        shown = wait_for(windowed, timeout=30)
        self.assertTrue(shown, window_info(info["id"]))
        close = on_screen(shown, (shown["width"] + GAME_CLOSE[0],) + GAME_CLOSE[1:])
        self.assertTrue(inside(close, self.screen_area()), close)
        screenshot("small-game-windowed")
        click(close[0] + close[2] // 2, close[1] + close[3] // 2)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "the game window's close button asked nothing")
        answer_yes(box)
        self.assertTrue(wait_for(lambda: window_info(info["id"])["map_state"] != "IsViewable", timeout=30),
                        "the game window stayed")
        self.assertTrue(login_and_background(), "the login window did not come back")


if __name__ == "__main__":
    unittest.main()
