/*
 * Builds the client's folder and file paths and creates missing folders. The data and temp folders
 * are worked out once and cached under one lock. The upgrade and settings paths are built from the
 * data or program folder on each call. ResetFolderCachesForTesting clears both caches so they are
 * worked out again.
 */
#include "util/Folders.h"

#include <mutex>
#include <optional>

#include "lib/BuildSwitches.h"
#include "platform/windows.h"

namespace {

// Filled on first use. The lock costs nothing next to the file system and keeps a
// first use from a worker thread safe.
std::mutex cacheLock;
std::optional<std::wstring> dataFolder;
std::optional<std::wstring> tempFolder;

// Every path here is split and ended with this character.
constexpr wchar_t kSeparator = L'/';

}  // namespace

namespace glider::util {
void ResetFolderCachesForTesting() {
  std::lock_guard<std::mutex> hold(cacheLock);
  dataFolder.reset();
  tempFolder.reset();
}
}  // namespace glider::util

std::wstring EnsureTrailingBackslash(const std::wstring& path) {
  // An empty path stays empty and gets no separator.
  if (path.empty() || path.back() == kSeparator) return path;
  return path + kSeparator;
}

bool CreateFolderTree(const std::wstring& path) {
  if (path.empty()) return false;
  // Creates each prefix that ends in a separator, shortest first. For "a/b/c" that is "a/" and
  // then "a/b/"; the last step below handles "a/b/c".
  for (size_t at = path.find(kSeparator); at != std::wstring::npos; at = path.find(kSeparator, at + 1)) {
    std::wstring prefix = path.substr(0, at + 1);
    if (!PathFileExistsW(prefix.c_str()) && !CreateDirectoryW(prefix.c_str(), nullptr)) return false;
  }
  // True when the path already exists, even if it is not a folder.
  return PathFileExistsW(path.c_str()) || CreateDirectoryW(path.c_str(), nullptr);
}

std::wstring GetDataFolder() {
  std::lock_guard<std::mutex> hold(cacheLock);
  if (dataFolder) return *dataFolder;
  wchar_t appData[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE);
  std::wstring folder = EnsureTrailingBackslash(appData);
  folder += glider::build::kDataFolderLevel;
  folder += L"velk/";
  // Cached before the tree is created, and the creation result is ignored; a later call returns
  // the path without trying again.
  dataFolder = folder;
  CreateFolderTree(folder);
  return folder;
}

std::wstring GetUpgradeFolder() {
  // GetDataFolder takes the lock and releases it before this line creates the subfolder.
  std::wstring folder = GetDataFolder() + L"Upgrade/";
  CreateFolderTree(folder);
  return folder;
}

std::wstring GetLastUpgradePath() { return GetUpgradeFolder() + L"LastUpgrade.ini"; }

std::wstring GetUpgradeProgramPath() { return GetUpgradeFolder() + L"VemoGliderUpgrade.exe"; }

std::wstring GetSettingsPath() {
  using namespace glider::build;
  return (kSettingsBesideProgram ? GetProgramFolder() : GetDataFolder()) + kSettingsFileName;
}

std::wstring GetTempFolder() {
  std::lock_guard<std::mutex> hold(cacheLock);
  if (tempFolder) return *tempFolder;
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = GetTempPathW(MAX_PATH, buffer);
  // A failed call (0) or a path too long for the buffer gives an empty string, and the empty
  // string is cached.
  tempFolder = std::wstring(buffer, n < MAX_PATH ? n : 0);
  return *tempFolder;
}

std::wstring GetProgramFolder() {
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, n < MAX_PATH ? n : 0);
  size_t last = path.rfind(kSeparator);
  // Keeps the trailing separator. A path with no separator, including an empty one, gives an empty
  // folder.
  return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}
