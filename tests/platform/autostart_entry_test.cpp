// The start-at-log-on entry the Run key writes is a desktop entry the desktop accepts:
// desktop-file-validate passes on it whatever the program's path holds, and it names the
// program and its icon as the installed menu entry does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/winreg.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ScratchHome;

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
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", &run),
              ERROR_SUCCESS);
    const std::wstring data = L"\"" + std::wstring(path) + L"\" /autorun";
    ASSERT_EQ(RegSetValueExW(run, L"Thornmere", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(run);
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

}  // namespace
