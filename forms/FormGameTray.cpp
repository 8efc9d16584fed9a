// The game window in the notification area: its icon, the icon's clicks and its menu.
#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "res/ids.h"

namespace {
// The size field of the icon data the client has always passed.
constexpr DWORD kTrayIconDataSize = 956;
}  // namespace

void CFormGame::AddTrayIcon(HICON icon) {
  trayIcon = NOTIFYICONDATAW{};
  trayIcon.cbSize = kTrayIconDataSize;
  trayIcon.hWnd = window;
  trayIcon.uID = game_menu::kTrayIconId;
  trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayIcon.uCallbackMessage = WM_TRAY_NOTIFY;
  trayIcon.hIcon = icon;
  wcscpy(trayIcon.szTip, L"Thornmere");
  iconShown = Shell_NotifyIconW(NIM_ADD, &trayIcon) != FALSE;
}

bool CFormGame::RemoveTrayIcon() {
  if (!iconShown) return false;
  trayIcon.uFlags = 0;
  const bool removed = Shell_NotifyIconW(NIM_DELETE, &trayIcon) != FALSE;
  if (removed) iconShown = false;
  return removed;
}

void CFormGame::HideToTray() {
  AddTrayIcon(LoadIconW(Module().hInstance, MAKEINTRESOURCEW(glider::res::ids::kIconAppIcon)));
  // Without a tray a hidden window could not be brought back: it stays on the taskbar.
  ShowWindow(window, iconShown ? SW_HIDE : SW_MINIMIZE);
}

void CFormGame::OnTrayNotify(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      ShowWindow(window, SW_SHOW);
      RemoveTrayIcon();
      return;
    case WM_RBUTTONUP:
      ShowTrayMenu();
      return;
    default:
      return;
  }
}

bool CFormGame::ShowTrayMenu() {
  HMENU popup = LoadPopupMenu(Module().hInstance, glider::res::ids::kMenuTray);
  if (!popup) return false;
  POINT at{};
  GetCursorPos(&at);
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
  DestroyMenu(popup);
  if (chosen == game_menu::kOpen) {
    ShowWindow(window, SW_SHOWNORMAL);
    RemoveTrayIcon();
    return true;
  }
  if (chosen != game_menu::kExit) return false;
  if (MessageBoxW(window, kConfirmExitText, kPromptCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return false;
  RemoveTrayIcon();
  Close();
  return true;
}
