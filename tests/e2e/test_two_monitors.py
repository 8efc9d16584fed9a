"""Two monitors with the primary on the right (Xorg's dummy driver, one output each): the login
window is centred on the primary monitor, and the game window fills the primary monitor only."""

import shutil
import unittest

from desktop import DesktopTestCase, client_windows, log_in_until, login_and_background, screenshot, window_info
from player import simulator_when_free

LOGIN_SIZE = (1084, 685)
PRIMARY = (1920, 0, 1920, 1080)  # x, y, width, height


@unittest.skipUnless(shutil.which("Xorg"), "needs Xorg with the dummy driver (scripts/install-deps.sh)")
class PrimaryOnTheRight(DesktopTestCase):
    monitors = [(1920, 1080, 0, 0, False), (1920, 1080, 1920, 0, True)]

    def setUp(self):
        super().setUp()
        self.sim = simulator_when_free(self)
        self.addCleanup(self.sim.stop)

    def test_login_centred_on_the_primary_and_the_game_fills_it_only(self):
        self.start_client()
        pair = login_and_background()
        self.assertTrue(pair, "the login window did not come into view")
        login, back = pair
        x, y, width, height = PRIMARY
        centred = (x + (width - LOGIN_SIZE[0]) // 2, y + (height - LOGIN_SIZE[1]) // 2)
        self.assertEqual((login["x"], login["y"]), centred)
        self.assertEqual((back["x"], back["y"]), centred)
        screenshot("two-monitors-login")

        def game():
            for wid in client_windows(visible=True):
                info = window_info(wid)
                if info["width"] > LOGIN_SIZE[0] and info["map_state"] == "IsViewable":
                    return info
            return None

        info = log_in_until(login, game)
        self.assertTrue(info, "the game window did not open")
        self.assertEqual((info["x"], info["y"], info["width"], info["height"]), PRIMARY)
        screenshot("two-monitors-game")


if __name__ == "__main__":
    unittest.main()
