"""Runs a command on an X server of its own, in a network namespace of its own.

usage: own_desktop.py [--screen WxHxD] [--shared-network] -- COMMAND...

Xvfb picks its display number itself (-displayfd), so entries started side by side never race
for one. The default build's endpoints name one fixed loopback port, so each entry also gets a
loopback of its own (unshare; as a user without privileges through a user namespace), unless
--shared-network is given. The command's exit status is this script's."""

import os
import signal
import subprocess
import sys

OWN_NETWORK_MARK = "GLIDER_OWN_NETWORK"


def parse(argv):
    screen, shared, i = "1920x1080x24", False, 0
    while i < len(argv) and argv[i] != "--":
        if argv[i] == "--screen":
            screen, i = argv[i + 1], i + 2
        elif argv[i] == "--shared-network":
            shared, i = True, i + 1
        else:
            sys.exit("own_desktop.py: unknown option %s" % argv[i])
    command = argv[i + 1:]
    if not command:
        sys.exit("own_desktop.py: no command")
    return screen, shared, command


def enter_own_network(argv):
    """Re-runs this script inside a new network namespace, then brings its loopback up."""
    # unshare execs in place: the re-run keeps this pid, which marks it as already inside.
    if os.environ.get(OWN_NETWORK_MARK) != str(os.getpid()):
        unshare = ["unshare", "--net"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        os.environ[OWN_NETWORK_MARK] = str(os.getpid())
        os.execvp(unshare[0], unshare + [sys.executable, os.path.abspath(__file__)] + argv)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)


def start_x_server(screen):
    """Xvfb on a display number of its choosing; returns the process and ":N". -noreset: the tests
    start and end short-lived X clients all the time, and a server that resets as its last client
    leaves drops a client that connects meanwhile."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                               "-screen", "0", screen], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        server.wait()
        sys.exit("own_desktop.py: Xvfb did not start (exit %s)" % server.returncode)
    return server, ":" + number


def main():
    argv = sys.argv[1:]
    screen, shared, command = parse(argv)
    if not shared:
        enter_own_network(argv)
    server, display = start_x_server(screen)
    env = dict(os.environ, DISPLAY=display)
    env.pop(OWN_NETWORK_MARK, None)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        child = subprocess.Popen(command, env=env)
        # Ending this script ends the command too (CTest's time-out kills only us).
        signal.signal(signal.SIGTERM, lambda *_: child.terminate())
        status = child.wait()
    finally:
        server.terminate()
        server.wait()
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
