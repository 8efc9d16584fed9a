// The game window: the game page over the work area or in a smaller window, under a title
// bar of the client's own with its link, menu, tray, minimise, size and close buttons.
#pragma once

#include <string>

#include "browser/BrowserView.h"
#include "browser/WebNotify.h"
#include "lib/BuildSwitches.h"
#include "platform/shellapi.h"
#include "ui/KXButton.h"
#include "ui/KXForm.h"
#include "ui/KXImage.h"
#include "ui/KXLabel.h"

class CFormGame : public CKXForm {
 public:
  ~CFormGame() override;
  bool OnLButtonDown(UINT keyFlags, const POINT* pt) override;
  bool OnLButtonUp(UINT keyFlags, const POINT* pt) override;
  bool OnLButtonDblClk(UINT keyFlags, const POINT* pt) override;
  void OnActivate() override;
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* msg) override;
  virtual bool ConfirmExit();
  virtual bool Init(const wchar_t* address);

  bool FillWorkArea();
  bool ShowWindowed();
  // Work-area size <-> windowed size, the checked pictures following.
  void SwitchSize();
  void LayoutControls();
  bool CallPageFunction(const wchar_t* name, int first, int second);
  void OnWebNotify(unsigned int code, WebNotifyWord wParam, WebNotifyParam lParam);
  // Closes the window once the current event has returned.
  static constexpr UINT kCloseNow = WM_USER + 300;

  // The page menu and start at log-on (FormGameMenus.cpp).
  bool ShowPageMenu();
  bool IsStartAtLogon();
  bool SetStartAtLogon(bool enable);
  void ClearCache();
  // The library's cache-clearing thread has posted WM_CACHE_CLEARED.
  void OnCacheCleared();
  // Waits for the cache-clearing thread (at most its time), ends it if need be, forgets it.
  void EndCacheThread();

  // The notification-area icon and its menu (FormGameTray.cpp).
  void AddTrayIcon(HICON icon);
  bool RemoveTrayIcon();
  void HideToTray();
  void OnTrayNotify(UINT mouseMessage);
  bool ShowTrayMenu();

  CKXImage frameImage;
  CKXButton closeButton;
  CKXButton minimizeButton;
  CKXButton maxButton;
  CKXButton trayButton;
  CKXButton menuButton;
  CKXButton siteButton;
  CKXButton siteButton2;
  CKXButton payButton;
  CKXButton serviceButton;
  CKXImage logoImage;
  CKXLabel titleLabel;
  CBrowserView view;
  NOTIFYICONDATAW trayIcon{};
  bool iconShown = false;
  bool fillsWorkArea = false;
  bool firstClickDone = false;
  HANDLE cacheThread = nullptr;  // the library's cache-clearing thread while it is recorded
  std::wstring address;
};

// Entries of the page menu and the notification-area menu, and the icon's id.
namespace game_menu {
constexpr UINT kRefresh = glider::build::kGameMenu.refresh;
constexpr UINT kClearCache = glider::build::kGameMenu.clearCache;
constexpr UINT kStartAtLogon = glider::build::kGameMenu.startAtLogon;
constexpr UINT kOpen = glider::build::kGameMenu.open;
constexpr UINT kExit = glider::build::kGameMenu.exit;
constexpr UINT kTrayIconId = glider::build::kGameMenu.trayIconId;
}  // namespace game_menu

// The first popup of a menu resource, detached from its bar (which is destroyed); null
// when the menu or its popup is missing.
HMENU LoadPopupMenu(HINSTANCE module, UINT menuId);
