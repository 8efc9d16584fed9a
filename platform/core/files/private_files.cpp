#include "platform/core/files/private_files.h"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>

#include "platform/core/files/atomic_file.h"

namespace glider::core {
namespace {

constexpr mode_t kUnset = static_cast<mode_t>(-1);
std::atomic<mode_t> userMask{kUnset};

}  // namespace

bool MakePrivateFolder(const std::string& path) {
  if (!MakeFolders(path)) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // Made by a package, a restored backup or an older version with the default mode.
  if ((info.st_mode & 077) != 0) return chmod(path.c_str(), info.st_mode & 07700) == 0;
  return true;
}

void KeepNewFilesPrivate() {
  const mode_t before = umask(077);
  mode_t expected = kUnset;
  userMask.compare_exchange_strong(expected, before);
}

unsigned UserFileMask() {
  const mode_t mask = userMask.load();
  if (mask != kUnset) return mask;
  // Not changed: read it without setting another for a moment under other threads.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

}  // namespace glider::core
