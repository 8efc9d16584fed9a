/*
 * Makes a fresh temporary home per test and undoes every environment change afterwards. The
 * constructor creates a unique folder, points HOME, XDG_CONFIG_HOME and TMPDIR into it, unsets
 * XDG_DATA_HOME and runs the home-changed hook. SetEnv saves each replaced value. The destructor
 * restores those values, runs the hook again and removes the folder.
 */
#include "tests/support/platform/scratch_home.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>


namespace glider::test {

namespace {
void (*gHomeChanged)() = nullptr;
void HomeChanged() {
  if (gHomeChanged) gHomeChanged();
}
}  // namespace

void SetHomeChangedHook(void (*hook)()) { gHomeChanged = hook; }

ScratchHome::ScratchHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "glider-home-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside pattern's buffer, so pattern then names the created folder.
  root_ = mkdtemp(pattern.data()) ? pattern : std::string("/nonexistent-scratch-home");
  std::filesystem::create_directories(root_ / ".config");
  std::filesystem::create_directories(root_ / "tmp");
  SetEnv("HOME", root_.string());
  SetEnv("XDG_CONFIG_HOME", Config().string());
  SetEnv("XDG_DATA_HOME", std::nullopt);
  SetEnv("TMPDIR", (root_ / "tmp").string());
  HomeChanged();
}

ScratchHome::~ScratchHome() {
  // Restoring in reverse means a variable set twice ends with the value it had before the first
  // set.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
  // The hook runs after the restore, so it sees the original environment.
  HomeChanged();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void ScratchHome::SetEnv(const char* name, std::optional<std::string> value) {
  const char* old = getenv(name);
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  // Creates missing parent folders first; the file is written in binary mode.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace glider::test
