"""The page contract on the real engine, in the real program: an error status in the game
window leaves the game page shown, a mail link on the login page goes to the desktop's
mail program instead of being a network error, and Ctrl+Z in the login page's field takes
back the last typing."""

import os
import stat
import unittest

from desktop import run, screenshot, wait_for
from player import GAME_VIEW_TOP, PlayerTestCase, pixel

NOTICE_LINK = (-72, 27)  # on the game page, from its top right
STAGE = (100, 200)  # on the game page
STAGE_COLOUR = "2C4030"
MAIL_LINK = (120, 252)  # on the login page
MAIL = "mailto:service@thornmere.example"


class PageContract(PlayerTestCase):
    def test_a_404_in_the_game_window_leaves_the_game_page_shown(self):
        self.log_in()
        game = self.game_window()
        status, _ = self.sim.control("fault=/game/notice.php&kind=404")
        self.assertEqual(status, 200)
        top = game["y"] + GAME_VIEW_TOP
        right = game["x"] + game["width"]
        run(["xdotool", "mousemove", str(right + NOTICE_LINK[0]), str(top + NOTICE_LINK[1]), "click", "1"])
        self.assertTrue(wait_for(lambda: self.requests("/game/notice.php"), timeout=20), "the link was not followed")
        # The game page still answers its page functions, and is what the player sees.
        run(["xdotool", "mousemove", str(game["x"] + 300), str(top + 300), "click", "3"])
        self.assertTrue(wait_for(lambda: [r for r in self.requests("/record") if r["params"]["fn"] == "jjssyyllUp"]))
        shot = screenshot("page-contract-404-kept")
        self.assertEqual(pixel(shot, game["x"] + STAGE[0], top + STAGE[1]), STAGE_COLOUR)

    def test_a_mail_link_on_the_login_page_goes_to_the_desktop(self):
        # The desktop's opener, standing in for the mail program.
        bin_dir = os.path.join(self.home, "bin")
        os.makedirs(bin_dir)
        opened = os.path.join(self.home, "opened.txt")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\necho "$@" >> "%s"\n' % opened)
        os.chmod(opener, os.stat(opener).st_mode | stat.S_IEXEC)
        self.env["PATH"] = bin_dir + os.pathsep + self.env["PATH"]
        page = self.login_page()
        run(["xdotool", "mousemove", str(page[0] + MAIL_LINK[0]), str(page[1] + MAIL_LINK[1]), "click", "1"])
        self.assertTrue(wait_for(lambda: os.path.exists(opened), timeout=20), "nothing was opened")
        with open(opened) as f:
            self.assertEqual(f.read().split(), [MAIL])
        # The login page stays in place: no network-error layout.
        self.assertTrue(self.field_shown(page, "page-contract-mail-kept"))

    def test_ctrl_z_in_the_login_page_takes_back_the_last_typing(self):
        # Moving the caret ends the account's typing; the page logs in with what the field
        # holds after the undo.
        game = self.log_in(then=[["key", "Left", "Right"], ["type", "xyz"], ["key", "ctrl+z"]])
        self.assertEqual(game["params"]["wd_username"], self.account)


if __name__ == "__main__":
    unittest.main()
