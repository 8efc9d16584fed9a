// A writer that dies or fails half-way never costs the old file, and two writing
// processes lose nothing of each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/text/utf.h"
#include "platform/winbase.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ReadText;
using glider::test::ScratchHome;
using glider::test::WriteText;

// Starts with a comment line so the tests also show that comments survive a rewrite; RunCount=41
// is later rewritten to 42.
const std::string kOld = "; keep me\n[Common]\nRunCount=41\n";

// Runs body in a child process whose files may not grow past 4 KiB; returns its wait status.
int RunWithSmallFileLimit(bool ignoreSignal, const std::function<int()>& body) {
  // The 4096-byte soft and hard RLIMIT_FSIZE makes any write past 4 KiB raise SIGXFSZ, which kills
  // the child by default; with ignoreSignal the write instead fails with EFBIG and the profile
  // call sees an ordinary failure.
  pid_t child = fork();
  if (child == 0) {
    if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Overview not written for this file's includes; the child runs the body and passes its return
    // value straight to _exit, which skips atexit handlers and stdio flushing, so the child leaves
    // no duplicate gtest output and only the low 8 bits of that value reach the parent.
    _exit(body());
  }
  int status = 0;
  // Blocks until this child ends; callers decode the status with WIFSIGNALED or WIFEXITED.
  waitpid(child, &status, 0);
  return status;
}

// Names are sorted so callers can compare against a fixed list regardless of directory iteration
// order.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProfileSafety, AWriterKilledMidWriteLeavesTheOldFile) {
  ScratchHome home;
  auto file = home.Root() / "Glider.ini";
  WriteText(file, kOld);
  std::wstring path = glider::core::Utf8ToWide(file.string());
  // 20000 wide characters is far past the 4096-byte limit, so the write is certain to cross it
  // mid-way.
  std::wstring big(20000, L'x');
  int status = RunWithSmallFileLimit(false, [&] {
    return WritePrivateProfileStringW(L"Common", L"Big", big.c_str(), path.c_str()) ? 0 : 1;
  });
  // Death by signal, not a normal exit, shows the limit was hit while the new contents were being
  // written.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  // The original text is untouched byte for byte, so the writer never truncated or overwrote the
  // real file in place.
  EXPECT_EQ(ReadText(file), kOld);
  auto temporaries = [&] {
    int n = 0;
    // rfind with position 0 is a prefix test: only names starting with ".Glider.ini." count as
    // temporaries.
    for (const auto& name : FolderEntries(home.Root())) n += name.rfind(".Glider.ini.", 0) == 0;
    return n;
  };
  EXPECT_EQ(temporaries(), 1);  // the dead writer's
  // The dead writer's lock went with it, and the next writer clears its temporary away.
  EXPECT_TRUE(WritePrivateProfileStringW(L"Common", L"RunCount", L"42", path.c_str()));
  // The new contents come from kOld, not from the dead writer's partial temporary: only 41 becomes
  // 42 and the comment line stays.
  EXPECT_EQ(ReadText(file), "; keep me\n[Common]\nRunCount=42\n");
  EXPECT_EQ(temporaries(), 0);
}

TEST(ProfileSafety, AFailedWriteReportsFalseAndLeavesNoTrace) {
  ScratchHome home;
  auto folder = home.Root() / "data";
  auto file = folder / "Glider.ini";
  WriteText(file, kOld);
  std::wstring path = glider::core::Utf8ToWide(file.string());
  std::wstring big(20000, L'x');
  // The disk "fills up": writes past the limit fail with EFBIG.
  int status = RunWithSmallFileLimit(true, [&] {
    BOOL ok = WritePrivateProfileStringW(L"Common", L"Big", big.c_str(), path.c_str());
    // Exit 10 means the write wrongly succeeded, 11 that it failed with another last error; only a
    // failure with last error 112 exits 0.
    return ok ? 10 : GetLastError() == 112 ? 0 : 11;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadText(file), kOld);
  // After the failure only the file and its lock remain; no temporary is left behind.
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"Glider.ini", "Glider.ini.lock"}));
}

TEST(ProfileSafety, TwoProcessesWritingDifferentKeysLoseNothing) {
  ScratchHome home;
  auto file = home.Root() / "Glider.ini";
  std::wstring path = glider::core::Utf8ToWide(file.string());
  constexpr int kKeys = 40;
  // The pipe releases both children together: each blocks in read until every write end is closed,
  // which happens only after the parent closes its own end at the bottom.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    if (children[p] == 0) {
      // Each child must drop its inherited write end, or its own read would never see end of file.
      close(gate[1]);
      char go;
      // read returns 0 only at end of file; a byte or an error exits 3, which the parent reports.
      if (read(gate[0], &go, 1) != 0) _exit(3);  // both start when the gate closes
      for (int k = 0; k < kKeys; ++k) {
        std::wstring key = L"p" + std::to_wstring(p) + L"k" + std::to_wstring(k);
        if (!WritePrivateProfileStringW(p ? L"One" : L"Zero", key.c_str(), L"v", path.c_str())) _exit(1);
      }
      _exit(0);
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Reads back all 2 * 40 keys; a missing key yields the empty fallback and is not counted.
  int found = 0;
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < kKeys; ++k) {
      std::wstring key = L"p" + std::to_wstring(p) + L"k" + std::to_wstring(k);
      wchar_t value[8];
      GetPrivateProfileStringW(p ? L"One" : L"Zero", key.c_str(), L"", value, 8, path.c_str());
      found += std::wstring(value) == L"v";
    }
  }
  EXPECT_EQ(found, 2 * kKeys);
}

}  // namespace
