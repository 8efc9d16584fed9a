// Starting programs and opening addresses through the shell.
#pragma once

#include "platform/windef.h"
#include "platform/winuser.h"  // the show commands

// Values at or below 32 returned by ShellExecuteW are errors.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

constexpr DWORD SEE_MASK_DEFAULT = 0x00000000;
constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIconOrMonitor;
  HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Verbs: "open" (or null) of an address (scheme "://", "www." or "mailto:")
// runs `xdg-open` on it; "open" of a program runs it when it is a file or is
// found on PATH, and otherwise returns SE_ERR_FNF (so "iexplore" fails on
// Linux); "runas" runs the program through `pkexec`, which asks for elevation.
// Parameters are split into words with Windows' quoting rules.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand);
// hProcess is filled only with SEE_MASK_NOCLOSEPROCESS. A refused elevation
// is seen only when pkexec exits, so the call itself still succeeds.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// Tray icons.
constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;

// Only the fields the application fills. cbSize may be that of a later Windows layout
// (such as 956); it must cover szTip, and nothing past szTip is read.
struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// The icon's events arrive at hWnd as uCallbackMessage with wParam = uID and lParam =
// WM_LBUTTONUP, WM_LBUTTONDBLCLK or WM_RBUTTONUP; GetCursorPos then answers the point the
// desktop reported. NIM_ADD fails when the desktop has no tray (a StatusNotifierWatcher
// on the session bus, or an XEmbed tray on X11). An icon goes when its window is destroyed.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
