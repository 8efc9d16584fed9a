"""The game window on a real desktop: a player logs in, the game window covers the work area
under its own title bar, and the page menu (a real GTK menu) switches start at log-on for a
program installed in a folder whose name has a space."""

import os
import shutil
import subprocess
import unittest

from desktop import (ARTIFACTS, BUILD, ROOT, DesktopTestCase, client_windows, crop, differing_pixels, run,
                     screen_is_blank, screenshot, wait_for, window_info)

from player import simulator_when_free

PICTURES = os.path.join(ROOT, "res", "glider", "png")
LOGIN_VIEW = (312, 301)  # the login page's place in the login window
ACCOUNT_FIELD = (130, 59)  # in the login page
LOGIN_BUTTON = (52, 157)
BAR_HEIGHT = 27
CLOSE_BUTTON = (-30, 1, 30, 24)  # from the right edge: x, y, width, height
MENU_BUTTON = (-160, 5, 26, 21)
THIRD_ENTRY_Y = 66  # the middle of the menu's third entry, below its top


def exec_arguments(value):
    """The program and arguments of a desktop entry's Exec value, by the Desktop Entry rules:
    the string escapes first, then blanks separate, double quotes group, and inside quotes a
    backslash escapes '"', '`', '$' and '\\'; "%%" is '%'. None when the value breaks them."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            text += escapes.get(value[i + 1], "?")
            i += 2
        else:
            text += value[i]
            i += 1
    args, i, in_arg = [], 0, False
    while i < len(text):
        c = text[i]
        if c == " ":
            in_arg, i = False, i + 1
            continue
        if not in_arg:
            args.append("")
            in_arg = True
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                if text[i] == "\\":
                    if i + 1 == len(text) or text[i + 1] not in '"`$\\':
                        return None
                    i += 1
                elif text[i] == "%":
                    if text[i + 1:i + 2] != "%":
                        return None
                    i += 1
                args[-1] += text[i]
                i += 1
            if i == len(text):
                return None
            i += 1
            continue
        if c in "\t\n'\\><~|&;$*?#()`":
            return None
        if c == "%":
            if text[i + 1:i + 2] != "%":
                return None
            i += 1
        args[-1] += text[i]
        i += 1
    return args


def desktop_entry(path):
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key] = value
    return keys


class GameWindowOnTheDesktop(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_simulator()
        self.addCleanup(self.sim.stop)
        # The program as installed in a folder whose name holds a space.
        folder = os.path.join(self.home, "Thornmere Games")
        os.makedirs(folder)
        self.program = os.path.join(folder, "glider")
        try:
            os.link(os.path.join(BUILD, "glider"), self.program)
        except OSError:
            shutil.copy2(os.path.join(BUILD, "glider"), self.program)
        self.autostart = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart", "Thornmere.desktop")

    def start_simulator(self):
        return simulator_when_free(self)

    def start_program(self):
        p = subprocess.Popen([self.program], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
        self.procs.append(p)
        return p

    def enter_game(self):
        """Logs in on the login page and returns the game window's id and geometry."""
        program = self.start_program()
        shown = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True), timeout=20)
        self.assertTrue(shown, "the login window did not come into view")
        # The login window is the one above the background; both share the origin.
        login = window_info(shown[-1])
        ox, oy = login["x"] + LOGIN_VIEW[0], login["y"] + LOGIN_VIEW[1]
        wait_for(lambda: not screen_is_blank(screenshot("game-login")), timeout=10, interval=0.2)
        run(["xdotool", "mousemove", str(ox + ACCOUNT_FIELD[0]), str(oy + ACCOUNT_FIELD[1]), "click", "1"])
        run(["xdotool", "type", "--delay", "20", "bob"])
        run(["xdotool", "mousemove", str(ox + LOGIN_BUTTON[0]), str(oy + LOGIN_BUTTON[1]), "click", "1"])

        def game():
            for wid in client_windows(visible=True):
                info = window_info(wid)
                if info["width"] >= 1250 and info["map_state"] == "IsViewable":
                    return wid, info
            return None

        found = wait_for(game, timeout=60)
        if not found:
            screenshot("game-not-entered")
            if program.poll() is None:
                program.kill()
            self.fail("the game window did not open; the program said: " + program.communicate(timeout=10)[1][-3000:])
        return found

    def point(self, info, spec):
        x, y, w, h = spec
        left = info["x"] + info["width"] + x if x < 0 else info["x"] + x
        return left, info["y"] + y, w, h

    def bar_drawn(self, info):
        """A screenshot once the bar's close button shows its picture."""
        x, y, w, h = self.point(info, CLOSE_BUTTON)
        # The picture over the strip at the same rows: the strip's columns are all alike.
        strip = os.path.join(ARTIFACTS, "game-strip.png")
        run(["convert", os.path.join(PICTURES, "219.png"), "-crop", "%dx%d+0+%d" % (w, h, CLOSE_BUTTON[1]), "+repage",
             strip])
        expected = os.path.join(ARTIFACTS, "game-close-expected.png")
        run(["composite", os.path.join(PICTURES, "186.png"), strip, expected])

        def drawn():
            shot = screenshot("game-window")
            got = crop(shot, x, y, w, h, "game-close-drawn")
            return shot if differing_pixels(got, expected, "2%") == 0 else None

        return wait_for(drawn, timeout=15, interval=0.3), expected

    def test_the_game_window_covers_the_work_area_under_its_title_bar(self):
        wid, info = self.enter_game()
        run(["xdotool", "mousemove", "700", "600"])  # off the buttons: no hover looks
        self.assertEqual((info["x"], info["y"], info["width"]), (0, 0, 1920))
        shot, expected = self.bar_drawn(info)
        self.assertTrue(shot, "the close button does not show its picture: compare %s with %s" %
                        (os.path.join(ARTIFACTS, "game-close-drawn.png"), expected))
        # The strip under the logo and title is the bar's own picture, not the page.
        bar = crop(shot, 400, 0, 200, BAR_HEIGHT, "game-bar-strip")
        strip = os.path.join(ARTIFACTS, "game-strip-expected.png")
        run(["convert", os.path.join(PICTURES, "219.png"), "-crop", "200x%d+0+0" % BAR_HEIGHT, "+repage", strip])
        self.assertEqual(differing_pixels(bar, strip, "2%"), 0)

        # A double click on the bar makes it a 1250 x 700 window in the middle of the work area.
        run(["xdotool", "mousemove", "960", "12", "click", "--repeat", "2", "--delay", "60", "1"])
        work = (1920, 1080)  # openbox without panels
        target = ((work[0] - 1250) // 2, (work[1] - 700) // 2, 1250, 700)
        windowed = wait_for(lambda: (lambda i: (i["x"], i["y"], i["width"], i["height"]) == target)(window_info(wid)),
                            timeout=10)
        self.assertTrue(windowed, window_info(wid))
        run(["xdotool", "mousemove", "1900", "1000"])
        x, y, w, h = target
        shot = wait_for(lambda: (lambda s: s if not screen_is_blank(crop(s, x, y, w, BAR_HEIGHT, "game-windowed-bar"))
                                 else None)(screenshot("game-window-windowed")), timeout=10, interval=0.3)
        self.assertTrue(shot)
        crop(shot, x, y, w, h, "game-window-windowed-crop")

    def test_a_second_double_click_right_after_the_first_switches_back(self):
        # A long double-click time, so that GDK would take the second pair's first press for
        # the third of a triple click however long the switch takes on a busy machine.
        gtk = os.path.join(self.env["XDG_CONFIG_HOME"], "gtk-3.0")
        os.makedirs(gtk)
        with open(os.path.join(gtk, "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-double-click-time=2000\n")
        wid, info = self.enter_game()
        self.assertTrue(self.bar_drawn(info)[0])
        work = (1920, 1080)
        windowed = ((work[0] - 1250) // 2, (work[1] - 700) // 2, 1250, 700)
        full = (0, 0) + work
        spot = (500, 12)  # on the bar between the title and the buttons, in the window

        def double_click_then(place):
            run(["xdotool", "mousemove", str(info["x"] + spot[0]), str(info["y"] + spot[1]),
                 "click", "--repeat", "2", "--delay", "80", "1"])
            return wait_for(lambda: (lambda i: (i["x"], i["y"], i["width"], i["height"]) == place and i)(
                window_info(wid)), timeout=10)

        info = double_click_then(windowed)
        self.assertTrue(info, window_info(wid))
        info = double_click_then(full)
        screenshot("game-window-double-clicked-back")
        self.assertTrue(info, window_info(wid))

    def open_page_menu(self, info):
        x, y, w, h = self.point(info, MENU_BUTTON)
        before = crop(screenshot("game-before-menu"), x, y + h, 120, 80, "game-menu-area-before")
        run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        # The menu opens at the button's lower-left corner.
        opened = wait_for(lambda: differing_pixels(
            before, crop(screenshot("game-menu"), x, y + h, 120, 80, "game-menu-area")) > 200, timeout=10)
        self.assertTrue(opened, "the page menu did not open under its button")
        return before, (x, y + h)

    def menu_closed(self, before, at):
        return wait_for(lambda: differing_pixels(
            before, crop(screenshot("game-menu-closed"), at[0], at[1], 120, 80, "game-menu-area-after")) == 0,
            timeout=10)

    def test_start_at_log_on_from_the_page_menu(self):
        wid, info = self.enter_game()
        self.assertTrue(self.bar_drawn(info)[0])

        # Escape dismisses the menu and changes nothing.
        before, at = self.open_page_menu(info)
        run(["xdotool", "key", "Escape"])
        self.assertTrue(self.menu_closed(before, at), "Escape left the menu open")
        self.assertFalse(os.path.exists(self.autostart))

        # A click elsewhere dismisses it too.
        before, at = self.open_page_menu(info)
        run(["xdotool", "mousemove", "900", "700", "click", "1"])
        self.assertTrue(self.menu_closed(before, at), "a click elsewhere left the menu open")
        self.assertFalse(os.path.exists(self.autostart))

        # The third entry, 开机启动, writes the log-on entry.
        before, at = self.open_page_menu(info)
        run(["xdotool", "key", "Down", "Down", "Down", "Return"])
        self.assertTrue(wait_for(lambda: os.path.exists(self.autostart), timeout=10), "no log-on entry was written")
        entry = desktop_entry(self.autostart)
        self.assertEqual(exec_arguments(entry["Exec"]), [self.program, "/autorun"], entry["Exec"])
        for key, value in (("Type", "Application"), ("Name", "Thornmere"), ("Icon", "thornmere"),
                           ("Hidden", "false"), ("X-GNOME-Autostart-enabled", "true")):
            self.assertEqual(entry.get(key), value, key)
        if shutil.which("desktop-file-validate"):
            checked = run(["desktop-file-validate", self.autostart])
            self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        shutil.copy(self.autostart, os.path.join(ARTIFACTS, "Thornmere.desktop"))

        # Opened again it shows the check mark; clicking the entry again removes it.
        self.assertTrue(self.menu_closed(before, at))
        _, at = self.open_page_menu(info)
        screenshot("game-menu-checked")
        entry = (at[0], at[1] + THIRD_ENTRY_Y - 6, 100, 12)
        unlit = crop(screenshot("game-menu-checked"), *entry, "game-menu-entry")
        run(["xdotool", "mousemove", str(at[0] + 50), str(at[1] + THIRD_ENTRY_Y)])
        # A click counts once the menu follows the pointer (the entry lights up): on a busy
        # machine a click right after the menu is drawn can come before it takes input.
        lit = wait_for(lambda: differing_pixels(
            unlit, crop(screenshot("game-menu-lit"), *entry, "game-menu-entry-lit")) > 100, timeout=10)
        self.assertTrue(lit, "the menu's entry did not light up under the pointer")
        run(["xdotool", "click", "1"])
        self.assertTrue(wait_for(lambda: not os.path.exists(self.autostart), timeout=10),
                        "the second toggle left the entry")


if __name__ == "__main__":
    unittest.main()
