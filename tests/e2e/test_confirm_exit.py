"""Other processes reach the running client, as an installer does: `glider-ctl confirm-exit`
asks the player whether to quit (No keeps the client, Yes ends it with 0, also during a
game); any other message another process posts to the client's windows changes nothing;
without a client the command says so at once."""

import os
import shutil
import subprocess
import sys
import time
import unittest

from desktop import (BUILD, DesktopTestCase, client_windows, log_in_until, question, run, screenshot,
                     search_windows, wait_for, window_info)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "simulator"))
from simulator_process import Simulator  # noqa: E402

CTL = os.path.join(BUILD, "tools", "glider-ctl")
PROBE = os.path.join(BUILD, "tools", "post-probe")
LOGIN_SIZE = (1084, 685)
NO_FROM_CORNER = (45, 25)  # the centre of the question's No button, from its bottom-right corner
# Every custom message but WM_CONFIRM_EXIT, its neighbours, WM_CLOSE, WM_DESTROY, WM_QUIT,
# WM_SYSCOMMAND and WM_NULL.
OTHER_MESSAGES = ["1224", "1225", "1228", "1229", "1231", "1232", "1233", "1234", "16", "2", "18", "274", "0"]


def ctl(*args):
    return run([CTL] + list(args))


def colours_in(path, info):
    """How many colours the screenshot has inside a window's rectangle."""
    geometry = "%dx%d+%d+%d" % (info["width"], info["height"], info["x"], info["y"])
    out = run(["convert", path, "-crop", geometry, "+repage", "-format", "%k", "info:"]).stdout.strip()
    return int(out) if out.isdigit() else 0


def questions():
    return search_windows("--onlyvisible", "--name", "^提示$")


def painted_screenshot(name, wid):
    """A screenshot once the window shows more than a plain colour (it paints a moment
    after it is mapped), or None."""
    info = window_info(wid)

    def shot():
        path = screenshot(name)
        return path if colours_in(path, info) > 2 else None

    return wait_for(shot, timeout=30, interval=0.2)


class ConfirmExitFromAnotherProcess(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.sim = Simulator("--port", "8730")
        self.addCleanup(self.sim.stop)

    def started_client(self):
        client = self.start_client()
        windows = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True),
                           timeout=60)
        self.assertTrue(windows, "the login window did not come into view")
        self.assertTrue(painted_screenshot("confirm-exit-start", windows[0]), "the login window was not drawn")
        return client, windows

    def ask(self, shot):
        result = ctl("confirm-exit")
        self.assertEqual(result.returncode, 0, result.stderr)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "glider-ctl found the client but no question came up")
        self.assertTrue(painted_screenshot(shot, box), "the question was not drawn")
        return box

    def answer(self, box, key):
        run(["xdotool", "windowactivate", "--sync", str(box), "key", key])
        self.assertTrue(wait_for(lambda: question() is None, timeout=30), "the question stayed after " + key)

    def assert_ends_with_zero(self, client):
        code = client.wait(timeout=60)
        self.assertEqual(code, 0, client.stderr.read())

    def enter_game(self, login):
        """Logs in on the login page (any name) and waits for the game window."""
        def in_game():
            shown = client_windows(visible=True)
            if len(shown) == 1 and window_info(shown[0])["width"] > LOGIN_SIZE[0]:
                return shown[0]
            return None

        game = log_in_until(window_info(login), in_game)
        self.assertTrue(game, "logging in did not open the game window")
        return game

    def test_no_keeps_the_client_and_yes_ends_it(self):
        client, _ = self.started_client()
        box = self.ask("confirm-exit-login")
        # No is the default button: Return answers No.
        self.answer(box, "Return")
        self.assertIsNone(client.poll())
        self.assertEqual(len(client_windows(visible=True)), 2)
        box = self.ask("confirm-exit-login-again")
        self.answer(box, "alt+y")
        self.assert_ends_with_zero(client)
        self.assertTrue(wait_for(lambda: not client_windows()), "windows of the client outlived it")

    def test_each_way_of_ending_the_question_ends_it_once_with_its_answer(self):
        # (how, keys on the question, whether the client ends); a GTK critical aborts the
        # client (G_DEBUG=fatal-criticals), which ends it with a signal.
        ways = [
            ("Escape", "Escape", False),
            ("the window manager's close", "alt+F4", False),
            ("No", "alt+n", False),
            ("Return on the default button No", "Return", False),
            ("Yes", "alt+y", True),
        ]
        client, windows = self.started_client()
        for how, keys, ends in ways:
            with self.subTest(how):
                box = self.ask("confirm-exit-" + keys.replace("+", "-"))
                self.answer(box, keys)
                if ends:
                    self.assert_ends_with_zero(client)
                    self.assertTrue(wait_for(lambda: not client_windows()), "windows of the client outlived it")
                else:
                    # The next question comes up only once this one is over: an answer acted on twice shows.
                    self.assertIsNone(client.poll(), client.stderr.read() if client.poll() is not None else "")
                    self.assertEqual(sorted(client_windows(visible=True)), sorted(windows))

    def test_yes_ends_the_client_while_a_game_window_is_open(self):
        client, windows = self.started_client()
        game = self.enter_game(windows[0])
        screenshot("confirm-exit-game")
        box = self.ask("confirm-exit-game-question")
        self.answer(box, "Return")
        self.assertIsNone(client.poll())
        self.assertEqual(client_windows(visible=True), [game])
        box = self.ask("confirm-exit-game-question-again")
        self.answer(box, "alt+y")
        self.assert_ends_with_zero(client)

    def test_a_flood_from_another_process_leaves_one_question_that_answers_at_once(self):
        client, windows = self.started_client()
        box = self.ask("confirm-exit-before-flood")
        probe = run([PROBE, "VemoGlider"] + ["1230"] * 300)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        # Asked once more through glider-ctl: still the one question, brought forward.
        self.assertEqual(ctl("confirm-exit").returncode, 0)
        self.assertEqual(questions(), [str(box)])
        screenshot("confirm-exit-after-flood")
        # A pointer click on No right behind a flood of 3,000 (to each window of the class): the
        # client still answers it at once. Timed from the click's end, so the figure is generous.
        info = window_info(box)
        run(["xdotool", "mousemove", "--sync", str(info["x"] + info["width"] - NO_FROM_CORNER[0]),
             str(info["y"] + info["height"] - NO_FROM_CORNER[1])])
        flood = run([PROBE, "VemoGlider"] + ["1230"] * 3000)
        self.assertEqual(flood.returncode, 0, flood.stderr)
        run(["xdotool", "click", "1"])
        clicked = time.monotonic()
        self.assertTrue(wait_for(lambda: window_info(box)["map_state"] != "IsViewable", timeout=30, interval=0.002),
                        "No did not close the question")
        reaction = time.monotonic() - clicked
        print("click to reaction behind a flood: %.0f ms" % (reaction * 1000), file=sys.stderr)
        self.assertLess(reaction, 0.1)
        # The flood may ask once more after No, never twice at a time; while it lasts, a
        # question asked again may be dropped with it, so ask until one comes. No keeps the client.
        def asked_again():
            self.assertLessEqual(len(questions()), 1)
            self.assertEqual(ctl("confirm-exit").returncode, 0)
            return wait_for(question, timeout=3)

        for _ in range(5):
            again = wait_for(asked_again, timeout=60, interval=0.2)
            self.assertTrue(again, "the client stopped asking")
            self.assertEqual(len(questions()), 1)
            self.answer(again, "Return")
            if question() is None:
                break
        self.assertIsNone(client.poll())
        self.assertEqual(sorted(client_windows(visible=True)), sorted(windows))

    def test_other_messages_from_another_process_change_nothing(self):
        client, windows = self.started_client()
        probe = run([PROBE, "VemoGlider"] + OTHER_MESSAGES)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.assertIn("FOUND %d" % len(client_windows()), probe.stdout)
        # The question is posted after them: any of them let in would have acted first
        # (ended the client, opened the game or a social login window).
        box = self.ask("other-messages-then-question")
        self.assertIsNone(client.poll())
        shown = client_windows(visible=True)
        self.assertEqual(sorted(shown), sorted(windows))
        self.assertTrue(all((window_info(w)["width"], window_info(w)["height"]) == LOGIN_SIZE for w in shown))
        self.answer(box, "alt+y")
        self.assert_ends_with_zero(client)

    def test_the_shared_library_build_is_asked_too(self):
        # The host keeps config.ini beside itself: run a copy from the test's home.
        host = os.path.join(self.home, "glider-host")
        shutil.copy(os.path.join(BUILD, "tools", "glider-host"), host)
        client = subprocess.Popen([host, os.path.join(BUILD, "libconfig.so")], env=self.host_env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(client)
        self.assertTrue(wait_for(lambda: len(client_windows(visible=True)) >= 2, timeout=60),
                        "the library's login window did not come into view")
        box = self.ask("confirm-exit-library")
        self.answer(box, "alt+y")
        self.assert_ends_with_zero(client)

    def test_without_a_client_the_command_exits_1_and_bad_usage_2(self):
        self.assertEqual(client_windows(), [])
        result = ctl("confirm-exit")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("no client", result.stderr)
        for args in ([], ["confirm"], ["confirm-exit", "now"], ["--confirm-exit"]):
            self.assertEqual(ctl(*args).returncode, 2, args)
        self.assertEqual(ctl("--help").returncode, 0)


if __name__ == "__main__":
    unittest.main()
