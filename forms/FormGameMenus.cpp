// The game window's page menu: reload, clear the cache, start at log-on.
#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "browser/UrlCache.h"
#include "forms/FormGame.h"
#include "platform/handleapi.h"
#include "platform/processthreadsapi.h"
#include "platform/synchapi.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "res/ids.h"

namespace {

// Start at log-on is the value named kRunValue under this per-user key, holding the program's
// command line.
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"Thornmere";
constexpr const wchar_t* kCacheClearedText = L"缓存清理完毕！";

// Runs on the worker thread, which receives the game window's handle as its parameter. Posting
// WM_CACHE_CLEARED brings the result back to the window's own thread, where OnCacheCleared shows
// the message box.
DWORD ClearCacheThread(LPVOID gameWindow) {
  ClearUrlCache();
  PostMessageW(static_cast<HWND>(gameWindow), WM_CACHE_CLEARED, 0, 0);
  return 0;
}

}  // namespace

// RemoveMenu detaches the popup so that destroying the bar leaves it alive; the caller owns the
// popup and must destroy it.
HMENU LoadPopupMenu(HINSTANCE module, UINT menuId) {
  HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(menuId));
  if (!bar) return nullptr;
  HMENU popup = GetSubMenu(bar, 0);
  if (popup) RemoveMenu(bar, 0, MF_BYPOSITION);
  DestroyMenu(bar);
  return popup;
}

bool CFormGame::ShowPageMenu() {
  HMENU popup = LoadPopupMenu(Module().hInstance, glider::res::ids::kMenuPage);
  if (!popup) return false;
  // The menu opens at the menu button's bottom-left corner, converted to screen coordinates.
  POINT at{menuButton.bounds.left, menuButton.bounds.bottom};
  ClientToScreen(window, &at);
  const bool startsAtLogon = IsStartAtLogon();
  // The check mark and the toggle below both use this single registry reading taken when the menu
  // opens.
  if (startsAtLogon) CheckMenuItem(popup, game_menu::kStartAtLogon, MF_BYCOMMAND | MF_CHECKED);
  // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND. Dismissing the menu gives
  // 0, which falls to default and returns false.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  DestroyMenu(popup);
  switch (chosen) {
    case game_menu::kRefresh:
      view.Refresh();
      return true;
    case game_menu::kStartAtLogon:
      SetStartAtLogon(!startsAtLogon);
      return true;
    case game_menu::kClearCache:
      ClearCache();
      return true;
    default:
      return false;
  }
}

// On the worker path, a new thread starts only when none is recorded, so choosing the entry again
// while a clear is running does nothing.
void CFormGame::ClearCache() {
  if constexpr (!glider::build::kCacheClearedOnWorker) {
    ClearUrlCache();
    MessageBoxW(window, kCacheClearedText, kPromptCaption, MB_OK);
  } else if (cacheThread == nullptr) {
    cacheThread = CreateThread(nullptr, 0, ClearCacheThread, window, 0, nullptr);
  }
}

void CFormGame::OnCacheCleared() {
  // Only the recorded thread's message counts: a stray one shows no box.
  if (cacheThread == nullptr) return;
  EndCacheThread();
  MessageBoxW(window, kCacheClearedText, kPromptCaption, MB_OK);
}

// Waits at most kCacheThreadWaitMs and ends the thread if it has not finished by then. The handle
// is closed and cleared in both cases, which lets ClearCache start another thread.
void CFormGame::EndCacheThread() {
  if (cacheThread == nullptr) return;
  if (WaitForSingleObject(cacheThread, glider::build::kCacheThreadWaitMs) == WAIT_TIMEOUT) {
    DWORD code = 0;
    GetExitCodeThread(cacheThread, &code);
    TerminateThread(cacheThread, code);
  }
  CloseHandle(cacheThread);
  cacheThread = nullptr;
}

bool CFormGame::IsStartAtLogon() {
  HKEY run = nullptr;
  // A missing key or value both read as false.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &run) != ERROR_SUCCESS) return false;
  const bool present = RegQueryValueExW(run, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(run);
  return present;
}

bool CFormGame::SetStartAtLogon(bool enable) {
  HKEY run = nullptr;
  // RegCreateKeyW opens the key, or creates it if it is missing.
  if (RegCreateKeyW(HKEY_CURRENT_USER, kRunKey, &run) != ERROR_SUCCESS) return false;
  bool done;
  if (enable) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t data[MAX_PATH + 16] = {};
    // For example, "C:\Games\client.exe" /autorun, with the path in quotes so that spaces in it
    // survive.
    swprintf(data, MAX_PATH + 16, L"\"%ls\" %ls", path, L"/autorun");
    // The size is in bytes and includes the terminating null.
    const DWORD bytes = static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t));
    done = RegSetValueExW(run, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
  } else {
    done = RegDeleteValueW(run, kRunValue) == ERROR_SUCCESS;
  }
  RegCloseKey(run);
  return done;
}
