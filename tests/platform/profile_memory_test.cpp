// A settings file that is huge by mistake (or on purpose) costs a read no more memory than
// what the read keeps: lines too long to be settings are skipped as they stream past.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/text/utf.h"
#include "platform/winbase.h"
#include "tests/support/platform/scratch_home.h"

namespace {

using glider::test::ScratchHome;

constexpr size_t kHugeLine = 200u << 20;

// A resident-set figure of /proc/self/status ("VmRSS", "VmHWM") in KiB, or -1.
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Writes prefix, then kHugeLine bytes of 'x' on one line, then suffix.
void WriteWithHugeLine(const std::string& path, const std::string& prefix, const std::string& suffix) {
  std::ofstream out(path, std::ios::binary);
  out << prefix;
  const std::string block(1 << 20, 'x');
  for (size_t written = 0; written < kHugeLine; written += block.size()) out << block;
  out << suffix;
}

TEST(ProfileMemory, AHugeLineIsSkippedAndCostsTheReadLittleMemory) {
  ScratchHome home;
  const struct {
    const char* name;
    std::string prefix, suffix;
    const wchar_t* expected;  // [After] Key
  } cases[] = {
      {"one line", "", "", L"none"},
      {"a huge value between settings", "[Before]\r\nKey=", "\r\n[After]\r\nKey=kept\r\n", L"kept"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (home.Root() / "huge.ini").string();
    WriteWithHugeLine(path, c.prefix, c.suffix);
    const std::wstring file = glider::core::Utf8ToWide(path);
    // In a child of its own, whose peak can be reset to what it holds now.
    pid_t child = fork();
    if (child == 0) {
      wchar_t value[260];
      GetPrivateProfileStringW(L"After", L"Key", L"none", value, 260, file.c_str());
      const long usual = StatusKiB("VmRSS");
      FILE* reset = std::fopen("/proc/self/clear_refs", "w");
      if (!reset || std::fputs("5", reset) < 0 || std::fclose(reset) != 0) _exit(3);
      GetPrivateProfileStringW(L"After", L"Key", L"none", value, 260, file.c_str());
      GetPrivateProfileStringW(L"Before", L"Key", L"none", value + 100, 160, file.c_str());
      const long peak = StatusKiB("VmHWM");
      std::fprintf(stderr, "usual %ld KiB, peak %ld KiB\n", usual, peak);
      if (std::wstring(value) != c.expected || std::wstring(value + 100) != L"none") _exit(2);
      _exit(usual > 0 && peak - usual < 64 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the peak grew 64 MB or more; 2: wrong values; 3: no peak reset";
  }
}

}  // namespace
