"""Input reaches the pages in the order it happened, in the real program: right clicks in
the game window reach the game's two page functions press before release, double and triple
ones too and never the engine's own menu, left clicks reach the page as press and release
pairs, and quick typing on the login page arrives whole."""

import unittest

from desktop import run, screenshot, viewable_windows
from player import PlayerTestCase

ONCE_ONLY = "7A0E52B9C61F03E8A4D7B250C9E1"


class InputOrder(PlayerTestCase):
    def test_quick_typing_on_the_login_page_arrives_whole_and_in_order(self):
        account = "thornmere0123456789abcdefghijklmnopqrstu"
        self.assertEqual(len(account), 40)
        game = self.log_in(account)
        self.assertEqual(game["params"]["wd_username"], account)

    def test_clicks_in_the_game_reach_the_page_in_order_each_once(self):
        self.log_in()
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
        # A press and its release come from the same point; the left button reaches the page as 0.
        for down, up in zip(records[0:20:2], records[1:20:2]):
            self.assertEqual((down["params"]["a"], down["params"]["b"]), (up["params"]["a"], up["params"]["b"]))
        self.assertEqual({r["params"]["a"] for r in records[21:]}, {"0"})


    def test_double_and_triple_right_clicks_reach_only_the_page_functions(self):
        self.log_in()
        game = self.game_window()
        before = viewable_windows()
        # Below the stage (which refuses the menu itself): the page's own ground.
        x, y = game["x"] + 300, game["y"] + 800
        run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "3"])
        run(["xdotool", "mousemove", str(x + 40), str(y), "click", "--repeat", "3", "--delay", "80", "3"])
        run(["xdotool", "mousemove", str(x + 80), str(y), "click", "3"])
        right = ["jjssyyllDown", "jjssyyllUp"] * 6
        self.page_records(len(right))
        screenshot("input-order-right-clicks")
        opened = viewable_windows() - before
        # A left click after them: the page still answers, and whatever the right button
        # gave the page itself was recorded before it.
        run(["xdotool", "mousemove", str(x + 120), str(y), "click", "1"])
        expected = right + [ONCE_ONLY, "mousedown", "mouseup"]
        records = self.page_records(len(expected))
        self.assertEqual([r["params"]["fn"] for r in records], expected)
        self.assertFalse(opened, "a window opened over the game")


if __name__ == "__main__":
    unittest.main()
