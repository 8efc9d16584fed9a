// The driver interface: everything that needs a screen or a person.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/browser/web_engine.h"
#include "platform/core/resources/icon.h"
#include "platform/core/window/window.h"

namespace glider::core {

struct ThreadQueue;

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::wstring text;
  std::wstring caption;
  UINT type = 0;
};

// A tray icon as the desktop shows it; owner and id name it.
struct TrayIcon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // 0: the owner is not told of clicks
  std::wstring tip;
  IconPicture picture;  // empty: no picture
};

// One entry of a popup menu as it is shown.
struct PopupMenuEntry {
  UINT id = 0;
  std::wstring text;
  bool checked = false;
  bool grayed = false;
  bool separator = false;
  std::vector<PopupMenuEntry> submenu;  // a popup entry's own entries
};

struct PopupMenuRequest {
  HWND owner = nullptr;
  POINT screen{};  // the menu's top-left corner
  UINT flags = 0;  // TPM_*
  std::vector<PopupMenuEntry> entries;
};

// A monitor as the desktop lays it out, in screen coordinates.
struct MonitorArea {
  RECT area{};
  RECT work{};  // the area less the desktop's panels
  bool primary = false;
};

class Driver {
 public:
  virtual ~Driver() = default;

  // Native windows. The record is already updated when these are called, always on the
  // window's own thread.
  virtual void WindowCreated(Window& w) {}
  virtual void WindowDestroyed(Window& w) {}
  virtual void WindowMoved(Window& w) {}
  virtual void WindowShown(Window& w) {}  // visibility or iconic state changed
  virtual void WindowStacked(Window& w) {}
  virtual void WindowActivated(Window& w) {}
  virtual void WindowFocused(Window& w) {}
  virtual void WindowTextChanged(Window& w) {}
  virtual void WindowStyleChanged(Window& w) {}
  virtual void WindowShapeChanged(Window& w) {}
  // The window's pixels changed inside dirty (client coordinates).
  virtual void Present(Window& w, const RECT& dirty) {}

  virtual void SetCursor(int systemCursorId) {}
  // The monitors, never none; one of them is the primary.
  virtual std::vector<MonitorArea> Monitors() = 0;
  // The system move and size loops. They may return before the user lets go; sizing stops
  // at the smallest size given.
  virtual void BeginSystemMove(Window& w) {}
  virtual void BeginSystemSize(Window& w, int edge, SIZE smallest) {}
  virtual void ToggleDesktop() {}

  // Runs on the user-interface thread; returns the button id. The driver keeps the
  // thread's messages flowing while it waits for the answer.
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  // Brings the newest open message box of the owner to the front, on the same thread.
  virtual void RaiseMessageBox(HWND owner) {}
  // Runs on the user-interface thread, as MessageBox; returns the chosen id, 0 when dismissed.
  virtual UINT PopupMenu(const PopupMenuRequest& request) { return 0; }
  // Moves the thread's open popup menu to a new top-left corner.
  virtual void MovePopupMenu(POINT screen) {}

  // Tray icons, on the owner's thread. Add returns false when the desktop has no tray;
  // the driver reports clicks through DeliverTrayClick.
  virtual bool AddTrayIcon(const TrayIcon& icon) { return false; }
  virtual bool ModifyTrayIcon(const TrayIcon& icon) { return false; }  // new tip and picture
  virtual void RemoveTrayIcon(HWND owner, UINT id) {}

  // Blocks the calling thread until its queue is woken or timeoutMs passes (-1: no limit).
  virtual void Wait(ThreadQueue& queue, int timeoutMs) = 0;
  virtual void Wake(ThreadQueue& queue) = 0;

  // The web engine shown in a child window (the browser control's window); null when the
  // driver has none. The engine lives until the window is destroyed.
  virtual std::unique_ptr<WebEngine> CreateWebEngine(Window& w, WebEngineHost& host) { return nullptr; }
  // The engines' stored data (the URL cache): one source address per entry. Called on any
  // thread; a driver that needs its own thread for them goes there.
  virtual std::vector<std::wstring> UrlCacheEntries() { return {}; }
  virtual bool DeleteUrlCacheEntry(const std::wstring& sourceUrl) { return false; }

  // Top-level windows of other processes on this desktop with the class and title (null:
  // any), front first, as ids (non-zero, 32 bits). Called on any thread.
  virtual std::vector<uint32_t> FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title) { return {}; }
  // Posts to a window of another process; false when it is gone. Called on any thread.
  virtual bool PostToOtherProcess(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam) { return false; }
};

// The process has one driver, installed by the program, the library or the test main.
void InstallDriver(std::unique_ptr<Driver> driver);
Driver& GetDriver();
bool HasDriver();

}  // namespace glider::core
