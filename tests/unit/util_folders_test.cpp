// The client's folders and files in a scratch home.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/text/utf.h"
#include "tests/support/platform/scratch_home.h"
#include "util/Folders.h"

namespace {

using glider::core::Utf8ToWide;
using glider::core::WideToUtf8;
using glider::test::ScratchHome;

TEST(UtilFolders, DataFolderSitsInApplicationDataAndExists) {
  ScratchHome home;
  // The data folder is the scratch config home plus a fixed subfolder, with forward separators and
  // a trailing one. It must exist after the call, not just be named.
  std::wstring expected = Utf8ToWide(home.Config().string()) + L"/Vemo游戏/velk/";
  EXPECT_EQ(GetDataFolder(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(expected)));
  EXPECT_EQ(GetSettingsPath(), expected + L"Glider.ini");
  EXPECT_EQ(GetUpgradeFolder(), expected + L"Upgrade/");
  EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(expected + L"Upgrade/")));
  EXPECT_EQ(GetLastUpgradePath(), expected + L"Upgrade/LastUpgrade.ini");
  EXPECT_EQ(GetUpgradeProgramPath(), expected + L"Upgrade/VemoGliderUpgrade.exe");

  // Cached until reset; the upgrade folder comes back when removed.
  std::filesystem::remove_all(WideToUtf8(expected + L"Upgrade/"));
  // The first answer is kept, so changing the environment now must not move the data folder.
  home.SetEnv("XDG_CONFIG_HOME", (home.Root() / "elsewhere").string());
  EXPECT_EQ(GetDataFolder(), expected);
  // The upgrade folder is recreated by this call even though its path comes from the cache, so
  // callers can count on it existing.
  EXPECT_EQ(GetUpgradeFolder(), expected + L"Upgrade/");
  EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(expected + L"Upgrade/")));
  glider::util::ResetFolderCachesForTesting();
  // After the reset, the next call reads XDG_CONFIG_HOME afresh and follows the new value.
  EXPECT_EQ(GetDataFolder(), Utf8ToWide((home.Root() / "elsewhere").string()) + L"/Vemo游戏/velk/");
}

TEST(UtilFolders, TempAndProgramFolders) {
  ScratchHome home;
  std::wstring temp = Utf8ToWide((home.Root() / "tmp").string()) + L"/";
  EXPECT_EQ(GetTempFolder(), temp);
  home.SetEnv("TMPDIR", "/somewhere");
  // Changing TMPDIR after the first call leaves the answer unchanged.
  EXPECT_EQ(GetTempFolder(), temp);  // cached
  // The program folder is the directory of the running executable as the kernel reports it, plus a
  // trailing separator.
  auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(GetProgramFolder(), Utf8ToWide(exe.parent_path().string()) + L"/");
}

TEST(UtilFolders, CreateFolderTree) {
  ScratchHome home;
  std::wstring root = Utf8ToWide(home.Root().string());
  // A plain file in the way makes any folder beneath it impossible, which the failing case relies
  // on.
  glider::test::WriteText(home.Root() / "file", "x");
  struct Case {
    std::wstring path;
    bool expected;
  } cases[] = {
      {root + L"/a/b/c/", true},     {root + L"/a/b/c", true},  // exists already
      {root + L"/x/y", true},                                   // no final separator
      {root + L"/file/sub/", false}, {L"", false},
  };
  // The cases share one filesystem and run in order. The second a/b/c case finds the tree already
  // made and still gets true.
  for (const Case& c : cases) {
    EXPECT_EQ(CreateFolderTree(c.path), c.expected) << WideToUtf8(c.path);
    if (c.expected) {
      EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(c.path)));
    }
  }
  // A bare name is made in the current folder.
  auto cwd = std::filesystem::current_path();
  // A relative name is resolved against the process's current folder. The test restores the
  // previous folder afterwards so later tests are unaffected.
  std::filesystem::current_path(home.Root());
  EXPECT_TRUE(CreateFolderTree(L"bare"));
  EXPECT_TRUE(std::filesystem::is_directory(home.Root() / "bare"));
  std::filesystem::current_path(cwd);
}

TEST(UtilFolders, EnsureTrailingBackslash) {
  // Empty input stays empty rather than becoming a lone separator, and the separator added is a
  // forward slash.
  EXPECT_EQ(EnsureTrailingBackslash(L""), L"");
  EXPECT_EQ(EnsureTrailingBackslash(L"/a"), L"/a/");
  EXPECT_EQ(EnsureTrailingBackslash(L"/a/"), L"/a/");
}

}  // namespace
