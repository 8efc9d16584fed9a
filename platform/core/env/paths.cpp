/*
 * Emulates the Windows path calls the client makes (module file name, temporary folder, making and
 * testing folders, the application-data folder) over POSIX, and finds the user's XDG folders.
 * Paths stay UTF-8 inside and are converted to wide strings only at the Windows functions. The
 * executable's path comes from /proc/self/exe unless a test has set an override, which a mutex
 * guards because it may be set while another thread asks. Failures report Windows codes through
 * SetLastError.
 */
#include "platform/core/env/paths.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/core/env/last_error.h"
#include "platform/core/text/utf.h"
#include "platform/shlobj.h"
#include "platform/shlwapi.h"
#include "platform/winbase.h"

namespace glider::core {

namespace {

// HOME wins when set and non-empty; otherwise the password database's folder for the real user,
// and "/" when neither gives one.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

// Strips trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b", "/" stays "/".
std::string WithoutFinalSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::mutex programPathLock;
std::optional<std::string> programPathOverride;

std::string SelfExe() {
  {
    std::lock_guard<std::mutex> hold(programPathLock);
    if (programPathOverride) return *programPathOverride;
  }
  // readlink does not terminate its result, so the string is built from the returned length; a
  // failure gives an empty path, which GetModuleFileNameW reports as ERROR_INVALID_HANDLE.
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Windows' rule for a result that does not fit: cut and terminated, the size returned.
DWORD CopyPathOut(const std::string& path, LPWSTR buffer, DWORD size) {
  std::wstring wide = Utf8ToWide(path);
  size_t copied = CopyToBuffer(wide, buffer, size);
  // Fewer characters copied than the path holds means the buffer was too small; Windows then
  // returns the buffer size itself, not the size needed.
  if (copied < wide.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(copied);
}

}  // namespace

std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The XDG rule: a relative value is ignored.
  if (config && config[0] == '/') return WithoutFinalSlash(config);
  return WithoutFinalSlash(HomeFolder()) + "/.config";
}

std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return WithoutFinalSlash(data);
  return WithoutFinalSlash(HomeFolder()) + "/.local/share";
}

std::string ObjectFileOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fbase) return {};
  // dladdr names the main program by argv[0]; the mappings give every object's real path.
  uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    uintptr_t from = 0, to = 0;
    int pathAt = 0;
    // Each line is "from-to perms offset device inode path"; %n records where the path starts
    // after the blanks, and pathAt stays 0 when the line ends before the inode field.
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &from, &to, &pathAt) < 2)
      continue;
    if (base < from || base >= to || pathAt <= 0) continue;
    std::string path = line.substr(static_cast<size_t>(pathAt));
    // Only an absolute path names a file, so entries such as "[heap]" or an empty name are passed
    // over.
    if (!path.empty() && path[0] == '/') return path;
  }
  return info.dli_fname && info.dli_fname[0] == '/' ? info.dli_fname : std::string();
}

void SetProgramPathOverride(std::optional<std::string> path) {
  std::lock_guard<std::mutex> hold(programPathLock);
  programPathOverride = std::move(path);
}

}  // namespace glider::core

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  // A null module means the executable (or the test override); any other handle is taken as an
  // address inside the object to look up.
  std::string path = module ? glider::core::ObjectFileOf(module) : glider::core::SelfExe();
  if (path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    if (buffer && size) buffer[0] = L'\0';
    return 0;
  }
  return glider::core::CopyPathOut(path, buffer, size);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = tmp && *tmp ? tmp : "/tmp";
  if (path.back() != '/') path += '/';
  std::wstring wide = glider::core::Utf8ToWide(path);
  // With no room for the terminator nothing is copied and the size needed, terminator included, is
  // returned: "/tmp/" is 5 characters, so size 5 returns 6 while size 6 copies it.
  if (!buffer || size <= wide.size()) return static_cast<DWORD>(wide.size() + 1);
  return static_cast<DWORD>(glider::core::CopyToBuffer(wide, buffer, size));
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Mode 0777 leaves the permissions to the process's umask; an existing folder fails through the
  // errno mapping.
  if (mkdir(glider::core::WideToUtf8(path).c_str(), 0777) != 0) {
    // A missing parent is a missing path on Windows, not a missing file.
    if (errno == ENOENT) {
      SetLastError(ERROR_PATH_NOT_FOUND);
    } else {
      glider::core::SetLastErrorFromErrno();
    }
    return FALSE;
  }
  return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st {};
  // stat follows links, so a link to a missing target reads as absent.
  return stat(glider::core::WideToUtf8(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int folder, BOOL create) {
  // Only the application-data folder is known; it maps to the XDG config folder.
  if (!path || folder != CSIDL_APPDATA) return FALSE;
  std::string config = glider::core::ConfigHome();
  // Only the last folder is made, with mode 0700, and a failure to make it is not reported.
  if (create) mkdir(config.c_str(), 0700);
  std::wstring wide = glider::core::Utf8ToWide(config);
  // The buffer is taken to hold MAX_PATH characters, so a path leaving no room for the terminator
  // fails.
  if (wide.size() >= MAX_PATH) return FALSE;
  glider::core::CopyToBuffer(wide, path, MAX_PATH);
  return TRUE;
}
