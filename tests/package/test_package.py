"""The Debian package, built as a player gets it: a build without sanitizers, cpack, the
package unpacked into a fresh root. Checks its files, dependencies, desktop entry, icons,
lintian's verdict, a host program built against the installed library, and that the
installed program starts from its installed path against the simulator."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "simulator"))
from desktop import (ROOT, BUILD, DesktopTestCase, client_windows, question, run, screen_is_blank,  # noqa: E402
                     screenshot, wait_for)
from simulator_process import Simulator  # noqa: E402

PACKAGE_BUILD = os.environ.get("GLIDER_PACKAGE_BUILD", os.path.join(BUILD, "package-build"))
CMAKE = os.environ.get("GLIDER_CMAKE", "cmake")
CPACK = os.environ.get("GLIDER_CPACK", "cpack")
LAUNCHER = os.environ.get("GLIDER_LAUNCHER", "")
# The package's endpoints point at the simulator on its own port, apart from the end-to-end tests'.
SIMULATOR_PORT = "8731"
APP_ID = "Thornmere"
ICON_NAME = "thornmere"


def check(args, **kw):
    """Runs a step of the build; its output is shown only when it fails."""
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (" ".join(args), result.stdout[-4000:], result.stderr[-4000:]))
    return result.stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def multiarch():
    return check(["gcc", "-print-multiarch"]).strip()


_built = []  # the result of the one build, or the error it ended with


def package():
    """Builds the package once: (path of the .deb, unpacked root, installed target names)."""
    if not _built:
        try:
            _built.append(build_package())
        except Exception as e:  # noqa: BLE001 - every test needing the package reports it
            _built.append(e)
    if isinstance(_built[0], Exception):
        raise _built[0]
    return _built[0]


def build_package():
    configure = [CMAKE, "-S", ROOT, "-B", PACKAGE_BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DGLIDER_SANITIZE=OFF", "-DGLIDER_BUILD_TESTS=OFF", "-DGLIDER_BUILD_BENCH=OFF",
                 "-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON",
                 "-DGLIDER_SIMULATOR=http://127.0.0.1:" + SIMULATOR_PORT]
    if LAUNCHER:
        configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=" + LAUNCHER, "-DCMAKE_C_COMPILER_LAUNCHER=" + LAUNCHER]
    check(configure)
    # Endpoints cached by an earlier configure follow the simulator's address only when fresh.
    with open(os.path.join(PACKAGE_BUILD, "CMakeCache.txt")) as f:
        if "GLIDER_LOGIN_HOST:STRING=http://127.0.0.1:%s\n" % SIMULATOR_PORT not in f.read():
            os.remove(os.path.join(PACKAGE_BUILD, "CMakeCache.txt"))
            check(configure)
    with open(os.path.join(PACKAGE_BUILD, "install-targets.txt")) as f:
        targets = f.read().split()
    check([CMAKE, "--build", PACKAGE_BUILD, "--target", *targets])
    for old in os.listdir(PACKAGE_BUILD):
        if old.endswith(".deb"):
            os.remove(os.path.join(PACKAGE_BUILD, old))
    check([CPACK, "-G", "DEB"], cwd=PACKAGE_BUILD)
    debs = [f for f in os.listdir(PACKAGE_BUILD) if f.endswith(".deb")]
    assert len(debs) == 1, debs
    deb = os.path.join(PACKAGE_BUILD, debs[0])
    root = tempfile.mkdtemp(prefix="glider-root-")
    check(["dpkg", "-x", deb, root])
    return deb, root, tuple(targets)


def tearDownModule():
    if _built and not isinstance(_built[0], Exception):
        shutil.rmtree(_built[0][1], ignore_errors=True)


class PackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb, cls.root, cls.targets = package()

    def installed(self, path):
        return os.path.join(self.root, path)

    def test_file_list(self):
        arch = multiarch()
        expected = {
            "usr/bin/glider",
            "usr/include/glider/start_glider.h",
            "usr/lib/%s/glider/libconfig.so" % arch,
            "usr/lib/%s/pkgconfig/glider-config.pc" % arch,
            "usr/share/applications/%s.desktop" % APP_ID,
            "usr/share/metainfo/com.vemo.%s.metainfo.xml" % APP_ID,
            "usr/share/icons/hicolor/16x16/apps/%s.png" % ICON_NAME,
            "usr/share/icons/hicolor/32x32/apps/%s.png" % ICON_NAME,
            "usr/share/icons/hicolor/48x48/apps/%s.png" % ICON_NAME,
            "usr/share/icons/hicolor/256x256/apps/%s.png" % ICON_NAME,
            "usr/share/man/man6/glider.6.gz",
            "usr/share/doc/glider/changelog.gz",
            "usr/share/doc/glider/copyright",
        }
        # Programs installed beside the client (glider-ctl once it is built), with their manual pages.
        for tool in set(self.targets) - {"glider", "config", "glider_install_files"}:
            expected |= {"usr/bin/" + tool, "usr/share/man/man1/%s.1.gz" % tool}
        found = set()
        for folder, _, files in os.walk(self.root):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.root))
        self.assertEqual(found, expected)
        # The library is reached through its own folder, never by the linker's search.
        self.assertFalse(os.path.exists(self.installed("usr/lib/%s/libconfig.so" % arch)))

    def test_dependencies_come_from_the_linked_libraries(self):
        fields = check(["dpkg-deb", "-f", self.deb, "Package", "Depends", "Section"])
        depends = re.search(r"^Depends: (.*)$", fields, re.M).group(1)
        names = {re.split(r"[ (]", alt.strip())[0] for dep in depends.split(",") for alt in dep.split("|")}
        for needed in ("libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsoup-3.0-0", "libjsoncpp25",
                       "libsodium23", "libcairo2", "libpango-1.0-0", "libpng16-16", "libx11-6"):
            self.assertIn(needed, names, depends)
        # HTTP goes through libsoup, which the browser engine loads anyway.
        self.assertFalse([n for n in names if "curl" in n], depends)
        self.assertFalse([n for n in names if re.search(r"asan|ubsan|-dev$", n)], depends)
        # `apt install ./file.deb` on a system with nothing installed: apt, reading an empty
        # package status, meets every dependency from the archive (lists of install-deps.sh).
        with tempfile.NamedTemporaryFile(prefix="glider-dpkg-status-") as status:
            result = subprocess.run(["apt-get", "install", "--simulate", "-qq", "-o",
                                     "Dir::State::status=" + status.name, self.deb],
                                    capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr)
        self.assertRegex(result.stdout, r"(?m)^Inst glider ")
        self.assertRegex(result.stdout, r"(?m)^Inst libwebkit2gtk-4\.1-0 ")

    def test_it_depends_on_a_font_for_simplified_chinese_and_the_font_is_found(self):
        depends = check(["dpkg-deb", "-f", self.deb, "Depends"]).strip()
        fonts = [dep for dep in depends.split(",") if "fonts-" in dep]
        self.assertEqual(len(fonts), 1, depends)
        choices = [re.split(r"[ (]", alt.strip())[0] for alt in fonts[0].split("|")]
        self.assertIn("fonts-wqy-zenhei", choices)
        # apt, installing the package on a system with nothing installed, takes the first choice.
        with tempfile.NamedTemporaryFile(prefix="glider-dpkg-status-") as status:
            plan = check(["apt-get", "install", "--simulate", "-qq", "-o", "Dir::State::status=" + status.name,
                          self.deb])
        chosen = [c for c in choices if re.search(r"(?m)^Inst %s " % re.escape(c), plan)]
        self.assertEqual(chosen, choices[:1], plan[-3000:])
        # The chosen package's fonts alone, in a root of their own, cover Simplified Chinese, and the
        # skin's Windows faces resolve to them (install-deps.sh installs the package on this machine).
        root = tempfile.mkdtemp(prefix="glider-font-root-")
        self.addCleanup(shutil.rmtree, root, True)
        files = [f for f in check(["dpkg", "-L", chosen[0]]).split() if re.search(r"\.(ttf|ttc|otf)$", f)]
        self.assertTrue(files, "%s holds no font files" % chosen[0])
        for f in files:
            target = os.path.join(root, f.lstrip("/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(f, target)
        config = os.path.join(root, "fonts.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n<fontconfig><dir>%s/usr/share/fonts</dir><cachedir>%s/cache</cachedir>'
                      '<include>%s</include></fontconfig>\n'
                      % (root, root, os.path.join(ROOT, "res", "fonts", "glider-fonts.conf")))
        env = dict(os.environ, FONTCONFIG_FILE=config)
        covering = check(["fc-list", ":lang=zh-cn", "file"], env=env).split()
        self.assertTrue(covering, "no font of %s covers zh-cn" % chosen[0])
        self.assertTrue(all(f.startswith(root) for f in covering), covering)
        for face in ("宋体", "微软雅黑", "sans-serif:lang=zh-cn"):
            found = check(["fc-match", "-f", "%{file}", face], env=env)
            self.assertIn(found.rstrip(":"), [c.rstrip(":") for c in covering], face)

    def test_installed_files_name_nothing_of_the_build(self):
        arch = multiarch()
        for path in ("usr/bin/glider", "usr/lib/%s/glider/libconfig.so" % arch):
            with open(self.installed(path), "rb") as f:
                data = f.read()
            for tree in (ROOT, BUILD, PACKAGE_BUILD):
                self.assertNotIn(os.path.realpath(tree).encode(), data, "%s names %s" % (path, tree))
            dynamic = run(["readelf", "-d", self.installed(path)]).stdout
            self.assertNotRegex(dynamic, r"RPATH|RUNPATH")
            self.assertNotRegex(dynamic, r"libasan|libubsan")

    def test_desktop_entry_validates_and_names_the_installed_program_and_icon(self):
        entry = self.installed("usr/share/applications/%s.desktop" % APP_ID)
        result = run(["desktop-file-validate", entry])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(entry, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(keys["Name"], "Thornmere")
        self.assertEqual(keys["Name[zh_CN]"], "Vemo游戏微端")
        self.assertEqual(keys["Icon"], ICON_NAME)
        self.assertEqual(keys["Categories"], "Game;")
        self.assertEqual(keys["StartupWMClass"], "glider")
        self.assertTrue(os.access(self.installed("usr/bin/" + keys["Exec"].split()[0]), os.X_OK))
        metainfo = self.installed("usr/share/metainfo/com.vemo.%s.metainfo.xml" % APP_ID)
        result = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo, encoding="utf-8") as f:
            self.assertIn('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID, f.read())

    def test_icons_are_the_icon_group_at_the_size_their_folder_names(self):
        group = []
        with open(os.path.join(ROOT, "res", "glider", "resources.txt"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"ICON\s+151\s+(\S+)", line)
                if m:
                    group.append(os.path.join(ROOT, "res", "glider", m.group(1)))
        self.assertTrue(group)
        hicolor = self.installed("usr/share/icons/hicolor")
        sizes = {}
        for folder in os.listdir(hicolor):
            path = os.path.join(hicolor, folder, "apps", ICON_NAME + ".png")
            self.assertTrue(os.path.exists(path), folder)
            self.assertEqual("%dx%d" % png_size(path), folder)
            sizes[folder] = path
        self.assertIn("256x256", sizes)
        for picture in group:
            folder = "%dx%d" % png_size(picture)
            with open(picture, "rb") as a, open(sizes.pop(folder), "rb") as b:
                self.assertEqual(a.read(), b.read(), folder)
        self.assertEqual(list(sizes), ["256x256"])

    def test_a_host_program_builds_against_the_installed_library(self):
        arch = multiarch()
        work = tempfile.mkdtemp(prefix="glider-host-")
        self.addCleanup(shutil.rmtree, work, True)
        source = os.path.join(work, "host.c")
        with open(source, "w") as f:
            f.write("#include <start_glider.h>\nint main(void) { StartGlider(); return 0; }\n")
        env = dict(os.environ, PKG_CONFIG_PATH=self.installed("usr/lib/%s/pkgconfig" % arch))
        flags = check(["pkg-config", "--cflags", "--libs", "glider-config"], env=env).split()
        library = check(["pkg-config", "--variable=library", "glider-config"], env=env).strip()
        self.assertTrue(os.path.samefile(library, self.installed("usr/lib/%s/glider/libconfig.so" % arch)))
        check(["cc", source, "-o", os.path.join(work, "host"), *flags])
        self.assertIn("[libconfig.so]", run(["readelf", "-d", os.path.join(work, "host")]).stdout)
        # The export is the library's one public function.
        symbols = run(["nm", "-D", "--defined-only", library]).stdout
        self.assertRegex(symbols, r"\bT StartGlider\n")

    def test_removal_script_asks_running_clients_to_close_and_never_fails(self):
        control = tempfile.mkdtemp(prefix="glider-control-")
        self.addCleanup(shutil.rmtree, control, True)
        check(["dpkg-deb", "-e", self.deb, control])
        prerm = os.path.join(control, "prerm")
        self.assertTrue(os.access(prerm, os.X_OK))
        tools = os.path.join(control, "bin")
        os.mkdir(tools)
        calls = os.path.join(control, "calls")
        # A display of our own: calls for any other (a client running on this machine) are not ours.
        display = ":glider-prerm-test"
        # The search path dpkg gives maintainer scripts.
        base = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}

        def prerm_with(ctl_status, *args, env_display=display):
            """Runs prerm with a glider-ctl that records its display and arguments and ends with ctl_status."""
            ctl = os.path.join(tools, "glider-ctl")
            if ctl_status is None:
                if os.path.exists(ctl):
                    os.remove(ctl)
            else:
                with open(ctl, "w") as f:
                    f.write('#!/bin/sh\necho "$DISPLAY $@" >> "%s"\nexit %d\n' % (calls, ctl_status))
                os.chmod(ctl, 0o755)
            env = dict(base, PATH=tools + ":" + base["PATH"])
            if env_display:
                env["DISPLAY"] = env_display
            return subprocess.run([prerm, *args], env=env, capture_output=True, text=True, timeout=60).returncode

        def asked(on):
            if not os.path.exists(calls):
                return []
            with open(calls) as f:
                return [line for line in f.read().splitlines() if line.startswith(on + " ")]

        self.assertEqual(prerm_with(0, "remove"), 0)
        # No client on that display: glider-ctl fails, the removal goes on.
        self.assertEqual(prerm_with(1, "remove"), 0)
        # An upgrade replaces the program without asking; without glider-ctl nothing is asked.
        self.assertEqual(prerm_with(0, "upgrade", "3.0.0.1"), 0)
        self.assertEqual(prerm_with(None, "remove"), 0)
        self.assertEqual(asked(display), [display + " confirm-exit"] * 2)

        # Removed through apt or sudo, with no display: the client running on its own display
        # is asked there, as the user who runs it (asking as another user needs root).
        if os.geteuid() != 0:
            return
        other = ":glider-prerm-client"
        client = os.path.join(control, "glider")
        shutil.copy("/bin/sleep", client)
        sleeper = subprocess.Popen([client, "60"], env={"DISPLAY": other})
        self.addCleanup(sleeper.wait)
        self.addCleanup(sleeper.kill)
        named = wait_for(lambda: open("/proc/%d/comm" % sleeper.pid).read().strip() == "glider")
        self.assertTrue(named, "the stand-in client never ran under its name")
        self.assertEqual(prerm_with(0, "remove", env_display=None), 0)
        self.assertEqual(asked(other), [other + " confirm-exit"])

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.fail("lintian is not installed (scripts/install-deps.sh)")
        result = subprocess.run(["lintian", "--fail-on", "error", "--no-tag-display-limit", self.deb],
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")


class InstalledProgramRuns(DesktopTestCase):
    # Undecorated windows are mapped where the client puts them: no window manager needed.
    with_window_manager = False

    def test_installed_glider_shows_the_login_window_from_its_installed_path(self):
        deb, root, targets = package()
        if "glider-ctl" not in targets:
            self.fail("glider-ctl is not installed: the removal cannot ask the client")
        sim = Simulator("--port", SIMULATOR_PORT)
        self.addCleanup(sim.stop)
        program = os.path.join(root, "usr", "bin", "glider")
        errors = open(os.path.join(self.home, "stderr.txt"), "w+")
        self.addCleanup(errors.close)
        # Started from an unrelated folder (everything it needs is inside the binary) under
        # another name, as a launcher may: the windows' class must not follow that name.
        client = subprocess.Popen(["thornmere-launcher"], executable=program, cwd=self.home, env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=errors)
        self.procs.append(client)
        windows = wait_for(lambda: len(client_windows(visible=True)) >= 2 and client_windows(visible=True),
                           timeout=30)
        if not windows:
            errors.seek(0)
            self.fail("the installed program showed no login window: " + errors.read()[-2000:])
        # The skin is drawn from the resources compiled into the program.
        painted = wait_for(lambda: not screen_is_blank(screenshot("installed-login")), timeout=10, interval=0.2)
        self.assertTrue(painted, "the installed program's windows stayed blank")
        for wid in windows:
            wm_class = run(["xprop", "-id", str(wid), "WM_CLASS"]).stdout
            # The menu entry's StartupWMClass.
            self.assertIn('WM_CLASS(STRING) = "glider", "Glider"', wm_class)
        with open(sim.log_path, encoding="utf-8") as f:
            self.assertIn("/controller/client.php", f.read())
        self.assertIsNone(client.poll())

        # Removing the package asks the running client, through the installed glider-ctl,
        # whether to quit (the question's caption is "提示").
        control = os.path.join(self.home, "control")
        check(["dpkg-deb", "-e", deb, control])
        env = dict(self.env, PATH=os.path.join(root, "usr", "bin") + ":/usr/bin:/bin")
        removal = subprocess.run([os.path.join(control, "prerm"), "remove"], env=env, capture_output=True,
                                 text=True, timeout=60)
        self.assertEqual(removal.returncode, 0, removal.stderr)
        question = wait_for(lambda: run(["xdotool", "search", "--onlyvisible", "--name", "^提示$"]).stdout.split(),
                            timeout=30)
        self.assertTrue(question, "the removal did not ask the running client")
        screenshot("installed-removal-question")


def readme_host():
    """The README's host program and the command it gives to build it."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    block = re.search(r"^( *)```c\n(.*?)^\1```", readme, re.M | re.S)
    source = textwrap.dedent(block.group(2))
    command = re.match(r"/\* host\.c: (.*) \*/\n", source).group(1)
    return source, command


class ReadmeHostRuns(DesktopTestCase):
    def test_the_readmes_host_lines_run_the_installed_library(self):
        deb, root, targets = package()
        source, command = readme_host()
        work = os.path.join(self.home, "host")
        os.makedirs(work)
        with open(os.path.join(work, "host.c"), "w") as f:
            f.write(source)
        env = dict(self.env, PKG_CONFIG_PATH=os.path.join(root, "usr", "lib", multiarch(), "pkgconfig"))
        built = subprocess.run(["sh", "-c", command], cwd=work, env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(built.returncode, 0, command + "\n" + built.stderr)

        sim = Simulator("--port", SIMULATOR_PORT)
        self.addCleanup(sim.stop)
        errors = open(os.path.join(self.home, "stderr.txt"), "w+")
        self.addCleanup(errors.close)
        host = subprocess.Popen([os.path.join(work, "host")], cwd=work, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=errors)
        self.procs.append(host)
        if not wait_for(lambda: len(client_windows(visible=True)) >= 2, timeout=60):
            errors.seek(0)
            self.fail("the README's host showed no login window: " + errors.read()[-2000:])
        screenshot("readme-host-login")
        # Asked through the installed glider-ctl; Yes ends the client and the host.
        asked = run([os.path.join(root, "usr", "bin", "glider-ctl"), "confirm-exit"])
        self.assertEqual(asked.returncode, 0, asked.stderr)
        box = wait_for(question, timeout=30)
        self.assertTrue(box, "no question came up")
        run(["xdotool", "windowactivate", "--sync", str(box), "key", "alt+y"])
        try:
            code = host.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the README's host did not end after the client closed")
        errors.seek(0)
        self.assertEqual(code, 0, errors.read()[-2000:])
        self.assertEqual(client_windows(), [])


if __name__ == "__main__":
    unittest.main()
