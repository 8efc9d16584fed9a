// The start-at-log-on entry the Run key writes is a desktop entry the desktop accepts:
// desktop-file-validate passes on it whatever the program's path holds, GLib's reader
// starts the program from it, and it names the program and its icon as the installed menu
// entry does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/text/utf.h"
#include "platform/winreg.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ScratchHome;

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

LONG WriteRunValue(const std::wstring& data) {
  HKEY run = nullptr;
  LONG status = RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(run, L"Thornmere", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(run);
  return status;
}

std::wstring ReadRunValue() {
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &run) != ERROR_SUCCESS) return L"(no key)";
  wchar_t buffer[300] = {};
  DWORD size = sizeof buffer;
  LONG status = RegQueryValueExW(run, L"Thornmere", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(run);
  return status == ERROR_SUCCESS ? std::wstring(buffer) : L"(no value)";
}

// Starts a desktop entry the way GLib desktops start log-on entries (GDesktopAppInfo) and
// waits for the program to end. Exit status 3: GLib refused the entry.
constexpr const char* kLaunchThroughGlib = R"PY(import os, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if info is None:
    sys.exit(3)
pids = []
info.launch_uris_as_manager([], None, GLib.SpawnFlags.DO_NOT_REAP_CHILD, None, None,
                            lambda app, pid, data: pids.append(pid), None)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pids[0], 0)[1]))
)PY";

bool GlibLaunchAvailable() {
  return std::system("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gio\", \"2.0\")' 2>/dev/null") ==
         0;
}

int LaunchThroughGlib(const std::filesystem::path& helper, const std::filesystem::path& entry) {
  const int status =
      std::system(("/usr/bin/python3 '" + helper.string() + "' '" + entry.string() + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// desktop-file-validate's exit status and its messages; -1 when it is not installed.
int Validate(const std::string& file, std::string& messages) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return -1;
  FILE* out = popen(("desktop-file-validate '" + file + "' 2>&1").c_str(), "r");
  if (out == nullptr) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) messages += buffer;
  const int status = pclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AutostartEntry, PassesDesktopFileValidateForAwkwardProgramPaths) {
  const wchar_t* paths[] = {
      L"/usr/bin/glider",
      L"/home/a b/My Games/glider",
      L"/opt/100%/$HOME/`x`/glider",
      L"/home/玩家/Vemo游戏/glider",
      L"/opt/back\\slash/semi;colon/glider",
  };
  for (const wchar_t* path : paths) {
    ScratchHome home;
    ASSERT_EQ(WriteRunValue(L"\"" + std::wstring(path) + L"\" /autorun"), ERROR_SUCCESS);
    const std::string entry = (home.Config() / "autostart" / "Thornmere.desktop").string();
    // The installed menu entry's name and icon (share/icons/hicolor/*/apps/thornmere.png).
    const std::string text = glider::test::ReadText(entry);
    EXPECT_NE(text.find("\nName=Thornmere\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=thornmere\n"), std::string::npos) << text;
    std::string messages;
    const int status = Validate(entry, messages);
    if (status == -1) GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps.sh)";
    EXPECT_EQ(status, 0) << messages << glider::test::ReadText(entry);
    // Warnings too: the desktop reads an entry it warns about in its own way.
    EXPECT_EQ(messages, "") << glider::test::ReadText(entry);
  }
}

TEST(AutostartEntry, GlibStartsTheProgramWithItsSwitchWhateverItsFolderHolds) {
  if (!GlibLaunchAvailable())
    GTEST_SKIP() << "/usr/bin/python3 with python3-gi is not installed (scripts/install-deps.sh)";
  const char* folders[] = {
      "Thornmere Games", "it's \"the\" game", "back\\slash", "$HOME `x`", "100%", "100% \"Thornmere\" games",
  };
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    ScratchHome home;
    const std::filesystem::path helper = home.Root() / "launch.py";
    glider::test::WriteText(helper, kLaunchThroughGlib);
    const std::filesystem::path ran = home.Root() / "ran";
    const std::filesystem::path program = home.Root() / folder / "glider";
    glider::test::WriteText(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/ran\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::wstring data = L"\"" + glider::core::Utf8ToWide(program.string()) + L"\" /autorun";
    ASSERT_EQ(WriteRunValue(data), ERROR_SUCCESS);
    const std::filesystem::path entry = home.Config() / "autostart" / "Thornmere.desktop";
    EXPECT_EQ(LaunchThroughGlib(helper, entry), 0) << glider::test::ReadText(entry);
    EXPECT_EQ(glider::test::ReadText(ran), "/autorun\n") << glider::test::ReadText(entry);
    // The value reads back as written, whatever the entry starts.
    EXPECT_EQ(ReadRunValue(), data);
  }
}

}  // namespace
