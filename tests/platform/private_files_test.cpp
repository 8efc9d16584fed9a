// The client's files and folders are its user's alone, whatever mode they were found with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/core/files/private_files.h"
#include "platform/core/text/utf.h"
#include "platform/winbase.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ScratchHome;
using glider::test::WriteText;

// Permission bits of path, or 07777 when stat fails, a value none of the checks here expect.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

TEST(PrivateFiles, SettingsFilesAreWrittenForTheirUserAlone) {
  ScratchHome home;
  const struct {
    const char* name;
    int foundMode;  // -1: no file yet
  } cases[] = {{"new file", -1}, {"left open to others", 0644}, {"open to all", 0666}, {"already private", 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = home.Root() / (std::string(c.name) + ".ini");
    if (c.foundMode >= 0) {
      WriteText(file, "[Common]\nRunCount=1\n");
      chmod(file.c_str(), static_cast<mode_t>(c.foundMode));
    }
    const std::wstring wide = glider::core::Utf8ToWide(file.string());
    ASSERT_TRUE(WritePrivateProfileStringW(L"Common", L"RunCount", L"2", wide.c_str()));
    EXPECT_EQ(ModeOf(file), 0600u);
    // The lock file beside it is left at 0600 too.
    EXPECT_EQ(ModeOf(file.string() + ".lock"), 0600u);
    // The value written reads back, so tightening the mode kept the content.
    EXPECT_EQ(GetPrivateProfileIntW(L"Common", L"RunCount", 0, wide.c_str()), 2u);
  }
}

TEST(PrivateFiles, FoldersOpenToOthersAreTightenedAndMissingOnesMadePrivate) {
  ScratchHome home;
  // One folder exists at 0755, the other is missing deeper down; both must end at 0700.
  const auto open = home.Root() / "share" / "glider";
  std::filesystem::create_directories(open);
  chmod(open.c_str(), 0755);
  const auto missing = home.Root() / "cache" / "deep" / "glider";
  for (const auto& folder : {open, missing}) {
    SCOPED_TRACE(folder.string());
    ASSERT_TRUE(glider::core::MakePrivateFolder(folder.string()));
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
  // A file is no folder to make.
  WriteText(home.Root() / "plain", "x");
  // A plain file at the path makes the call fail.
  EXPECT_FALSE(glider::core::MakePrivateFolder((home.Root() / "plain").string()));
}

}  // namespace
