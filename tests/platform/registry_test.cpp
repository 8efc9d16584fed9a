// The file-backed registry and the Run key's autostart entries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/registry/autostart.h"
#include "platform/core/text/utf.h"
#include "platform/winreg.h"
#include "tests/support/platform/desktop_entry.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ReadText;
using glider::test::ScratchHome;

// Writes under this key become autostart desktop entries rather than registry data.
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The byte count includes the terminator: (length + 1) wide characters.
LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// On success the value must be REG_SZ and is copied up to its first NUL; on any failure text is
// left unchanged and only the status is returned.
LONG QueryText(HKEY key, const wchar_t* name, std::wstring& text) {
  wchar_t buffer[300] = {};
  DWORD size = sizeof buffer, type = 0;
  LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  if (status == ERROR_SUCCESS) {
    EXPECT_EQ(type, REG_SZ);
    text = buffer;
  }
  return status;
}

TEST(Registry, KeysOpenOnlyWhenTheyExistAndCreateMakesThePath) {
  ScratchHome home;
  HKEY key = nullptr;
  // An absent key fails and leaves the output handle null.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vemo\\velk", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // Creating the key also creates its missing parent Software\Vemo, which the next block opens.
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Vemo\\velk", &key), ERROR_SUCCESS);
  DWORD seven = 7;
  EXPECT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4),
            ERROR_SUCCESS);
  EXPECT_EQ(SetText(key, L"Name", L"游戏 one"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A handle is invalid once closed, so a second close is refused.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  // A parent opens too; names ignore case; other hives are apart.
  HKEY parent = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\vemo", 0, KEY_READ, &parent), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(parent, L"VELK", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  HKEY other = nullptr;
  // Each hive keeps its own keys, so the HKEY_CURRENT_USER key is not visible under
  // HKEY_LOCAL_MACHINE.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Vemo", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);

  DWORD value = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 7u);
  std::wstring text;
  EXPECT_EQ(QueryText(key, L"NAME", text), ERROR_SUCCESS);
  EXPECT_EQ(text, L"游戏 one");
  // Size query, then a buffer that is too small.
  size = 0;
  // With no data buffer the call reports the needed byte count: 7 units for six characters plus
  // the terminator.
  EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7 * sizeof(wchar_t));
  wchar_t small[2];
  size = sizeof small;
  // A too-small buffer yields ERROR_MORE_DATA and still sets size to the full need.
  EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 7 * sizeof(wchar_t));
  // Read-only handle: no writes.
  EXPECT_EQ(SetText(key, L"Name", L"x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(QueryText(key, L"Missing", text), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  RegCloseKey(parent);
  // Each hive is stored as one .reg file under the configuration folder.
  EXPECT_TRUE(std::filesystem::exists(home.Config() / "glider-registry" / "HKEY_CURRENT_USER.reg"));
}

TEST(Registry, ValuesAreDeletedAndBadPathsRefused) {
  ScratchHome home;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\A", &key), ERROR_SUCCESS);
  SetText(key, L"v", L"1");
  // Value names ignore case; the second delete finds nothing.
  EXPECT_EQ(RegDeleteValueW(key, L"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, L"v"), ERROR_FILE_NOT_FOUND);
  std::wstring text;
  EXPECT_EQ(QueryText(key, L"v", text), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // A leading backslash, an empty component and a trailing backslash are each refused by both open
  // and create.
  for (const wchar_t* bad : {L"\\SOFTWARE\\A", L"Software\\\\A", L"Software\\A\\"}) {
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, bad, 0, KEY_READ, &opened), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, bad, &opened), ERROR_BAD_PATHNAME);
  }
  DWORD size = 4;
  // An address that no registry call handed out is rejected as a handle.
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(&size), L"v", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
}

TEST(Registry, TheRunKeyIsTheAutostartFolder) {
  ScratchHome home;
  HKEY run = nullptr;
  // The Run key is always there, as on Windows.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &run), ERROR_SUCCESS);
  std::wstring text;
  EXPECT_EQ(QueryText(run, L"Thornmere", text), ERROR_FILE_NOT_FOUND);
  const std::wstring data = L"\"/home/a b/glider\" /autorun";
  // Setting a value creates a desktop entry named after the value, with the command line as its
  // Exec.
  EXPECT_EQ(SetText(run, L"Thornmere", data), ERROR_SUCCESS);
  RegCloseKey(run);

  auto entry = home.Config() / "autostart" / "Thornmere.desktop";
  std::string desktop = ReadText(entry);
  EXPECT_NE(desktop.find("[Desktop Entry]\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nExec=\"/home/a b/glider\" /autorun\n"), std::string::npos) << desktop;

  // Reopening with a differently cased path reads the command line back from the desktop entry.
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"software\\microsoft\\windows\\currentversion\\run", &run),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryText(run, L"Thornmere", text), ERROR_SUCCESS);
  EXPECT_EQ(text, data);
  EXPECT_EQ(RegDeleteValueW(run, L"Thornmere"), ERROR_SUCCESS);
  // Deleting the value removes the desktop entry file.
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(RegDeleteValueW(run, L"Thornmere"), ERROR_FILE_NOT_FOUND);
  // A value name never leaves the folder.
  EXPECT_EQ(SetText(run, L"../escape", data), ERROR_INVALID_PARAMETER);
  RegCloseKey(run);
}

TEST(Registry, CommandLinesSurviveTheDesktopEntry) {
  struct Case {
    const wchar_t* line;
    const char* exec;
    const wchar_t* back;  // nullptr: the line itself
  } cases[] = {
      {L"\"/opt/glider/glider\" /autorun", "\"/opt/glider/glider\" /autorun", nullptr},
      {L"/opt/glider/glider /autorun", "/opt/glider/glider /autorun", nullptr},
      {L"\"/opt/100%/$x`\" /autorun", "\"/opt/100%%/\\\\$x\\\\`\" /autorun", nullptr},
      {L"\"/a\\b\"", "\"/a\\\\\\\\b\"", nullptr},
      {L"/path/a&b", "\"/path/a&b\"", L"\"/path/a&b\""},
  };
  for (const Case& c : cases) {
    std::string exec = glider::core::DesktopExecFromCommandLine(c.line);
    EXPECT_EQ(exec, c.exec);
    EXPECT_EQ(glider::core::CommandLineFromDesktopExec(exec), c.back ? c.back : c.line);
  }
}

TEST(Registry, ALogOnEntryStartsTheProgramWhateverItsPathHolds) {
  ScratchHome home;
  struct Case {
    const char* path;
    bool exists;  // a quote followed by a blank is told apart by the file being there
    bool linked;  // started through a link named as the program, in the data folder
  } cases[] = {
      {"/opt/Thornmere Games/glider", false, false},
      {"/opt/a\"b/glider", false, false},
      {"/opt/it's \"the\" game/glider", true, false},
      {"/opt/back\\slash/glider", false, false},
      {"/opt/100% $HOME `x`/glider", false, true},
      {"/opt/荆棘岭/glider", false, false},
  };
  // Each case must yield a desktop entry whose Exec parses back to the program and "/autorun".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string program = c.path;
    if (c.exists) {
      // substr(1) drops the leading slash so the path is placed under the scratch root instead of
      // replacing it.
      program = (home.Root() / std::string(c.path).substr(1)).string();
      glider::test::WriteText(program, "#!/bin/sh\n");
    }
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run), ERROR_SUCCESS);
    const std::wstring data = L"\"" + glider::core::Utf8ToWide(program) + L"\" /autorun";
    ASSERT_EQ(SetText(run, L"Thornmere", data), ERROR_SUCCESS);
    RegCloseKey(run);

    auto entry = glider::test::ReadDesktopEntry(home.Config() / "autostart" / "Thornmere.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Thornmere");
    EXPECT_EQ(entry["Icon"], "thornmere");
    EXPECT_EQ(entry["Hidden"], "false");
    EXPECT_EQ(entry["X-GNOME-Autostart-enabled"], "true");
    auto args = glider::test::ExecArguments(entry["Exec"]);
    ASSERT_TRUE(args.has_value()) << entry["Exec"];
    const auto link = home.Root() / ".local/share/glider/autostart/Thornmere/glider";
    // Paths with '%', '$' or backquote are started through a link in the data folder; all other
    // paths appear as they are.
    EXPECT_EQ(*args, (std::vector<std::string>{c.linked ? link.string() : program, "/autorun"})) << entry["Exec"];
    std::error_code ec;
    // read_symlink with an error code gives an empty path when no link exists, so "" means no link
    // was made.
    EXPECT_EQ(std::filesystem::read_symlink(link, ec).string(), c.linked ? program : "");
  }
}

TEST(Registry, ALogOnEntryIsRefusedWhenNoLinkAvoidsThePercent) {
  ScratchHome home;
  // With '%' in the data folder the link path itself would hold one, so no link can avoid it.
  home.SetEnv("XDG_DATA_HOME", (home.Root() / "100%").string());
  HKEY run = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run), ERROR_SUCCESS);
  // The write is refused with ERROR_BAD_PATHNAME and no desktop entry is written.
  EXPECT_EQ(SetText(run, L"Thornmere", L"\"/opt/100%/glider\" /autorun"), ERROR_BAD_PATHNAME);
  RegCloseKey(run);
  EXPECT_FALSE(std::filesystem::exists(home.Config() / "autostart" / "Thornmere.desktop"));
}

TEST(Registry, ALogOnLinkGoesWithItsEntry) {
  ScratchHome home;
  const auto links = home.Root() / ".local/share/glider/autostart/Thornmere";
  HKEY run = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run), ERROR_SUCCESS);
  ASSERT_EQ(SetText(run, L"Thornmere", L"\"/opt/100%/glider\" /autorun"), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_symlink(links / "glider"));
  // A later value that needs no link removes the entry's whole link folder.
  ASSERT_EQ(SetText(run, L"Thornmere", L"\"/opt/games/glider\" /autorun"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(links));
  ASSERT_EQ(SetText(run, L"Thornmere", L"\"/opt/100%/glider\" /autorun"), ERROR_SUCCESS);
  // Deleting the value also removes a link made for it.
  ASSERT_EQ(RegDeleteValueW(run, L"Thornmere"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(links));
  RegCloseKey(run);
}

TEST(Registry, AnEntryTheDesktopSkipsReadsAsNoValue) {
  ScratchHome home;
  // An entry marked Hidden=true or X-GNOME-Autostart-enabled=false is not read as a value.
  for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    glider::test::WriteText(home.Config() / "autostart" / "Thornmere.desktop",
                            std::string("[Desktop Entry]\nType=Application\nName=Thornmere\nExec=/bin/true\n") +
                                off + "\n");
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &run), ERROR_SUCCESS);
    std::wstring text;
    EXPECT_EQ(QueryText(run, L"Thornmere", text), ERROR_FILE_NOT_FOUND) << off;
    RegCloseKey(run);
  }
}

}  // namespace
