// The test driver: the same window records with no screen. Tests answer message boxes,
// click and type at screen points, set the work area and read where windows are.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/window/driver.h"

namespace glider::headless {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::wstring text;
  std::wstring caption;
  UINT type = 0;
  int answer = 0;
};

// A top-level window of another (pretended) process, and what was posted to it.
struct OtherProcessWindow {
  uint32_t id = 0;
  std::wstring cls;
  std::wstring title;
  std::vector<UINT> posted;
};

struct PopupMenuRecord {
  HWND owner = nullptr;
  POINT screen{};
  UINT flags = 0;
  std::vector<core::PopupMenuEntry> entries;
  bool answered = false;
  UINT chosen = 0;  // 0: dismissed
};

struct SystemLoopRecord {
  HWND hwnd = nullptr;
  bool sizing = false;
  int edge = 0;
  SIZE smallest{};  // sizing: where the loop stops
};

class HeadlessDriver : public core::Driver {
 public:
  std::vector<core::MonitorArea> Monitors() override;
  int MessageBox(const core::MessageBoxRequest& request) override;
  void RaiseMessageBox(HWND owner) override;
  UINT PopupMenu(const core::PopupMenuRequest& request) override;
  void MovePopupMenu(POINT screen) override;
  void Wait(core::ThreadQueue& queue, int timeoutMs) override;
  void Wake(core::ThreadQueue& queue) override {}
  void BeginSystemMove(core::Window& w) override;
  void BeginSystemSize(core::Window& w, int edge, SIZE smallest) override;
  void ToggleDesktop() override;
  void SetCursor(int systemCursorId) override;
  void WindowActivated(core::Window& w) override;
  std::unique_ptr<core::WebEngine> CreateWebEngine(core::Window& w, core::WebEngineHost& host) override;
  std::vector<std::wstring> UrlCacheEntries() override;
  bool AddTrayIcon(const core::TrayIcon& icon) override;
  bool ModifyTrayIcon(const core::TrayIcon& icon) override;
  void RemoveTrayIcon(HWND owner, UINT id) override;
  bool DeleteUrlCacheEntry(const std::wstring& sourceUrl) override;
  std::vector<uint32_t> FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title) override;
  bool PostToOtherProcess(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Test side; callable from any thread.
  // One monitor whose area and work area are r (its origin need not be 0, 0).
  void SetWorkArea(const RECT& r);
  // Several monitors, one of them the primary.
  void SetMonitors(std::vector<core::MonitorArea> monitors);
  // Answers every message box at once; without one, boxes stay open until AnswerMessageBox.
  void SetMessageBoxAnswerer(std::function<int(const core::MessageBoxRequest&)> answerer);
  std::vector<MessageBoxRecord> MessageBoxes();
  // Boxes whose MessageBox call has not returned, answered or not.
  int OpenMessageBoxes();
  // How often an open box was brought forward.
  int MessageBoxRaises();
  // Answers the oldest open message box; false when none is open.
  bool AnswerMessageBox(int answer);
  // Chooses in every popup menu at once (0 dismisses it); without one, menus stay open
  // until AnswerPopupMenu.
  void SetPopupMenuAnswerer(std::function<UINT(const core::PopupMenuRequest&)> answerer);
  std::vector<PopupMenuRecord> PopupMenus();
  int OpenPopupMenus();
  // Chooses in the oldest open menu (0 dismisses it); false when none is open.
  bool AnswerPopupMenu(UINT id);
  std::vector<SystemLoopRecord> SystemLoops();
  int DesktopToggles();
  int CurrentCursor();
  int NativeActivations();
  // The engines' stored data as the URL cache lists it.
  void SetUrlCache(std::vector<std::wstring> entries);
  std::vector<std::wstring> UrlCache();
  // Runs before each deletion, on the deleting thread (a test can hold a deletion there).
  void SetUrlCacheDeleteHook(std::function<void(const std::wstring&)> hook);
  // Windows of other processes, front first; removing one makes posts to it fail.
  void AddOtherProcessWindow(uint32_t id, std::wstring cls, std::wstring title);
  void RemoveOtherProcessWindow(uint32_t id);
  std::vector<UINT> PostedToOtherProcess(uint32_t id);
  // A desktop without a tray: NIM_ADD fails while this is false (true at first).
  void SetTrayAvailable(bool available);
  // The icons shown now, in the order they were added.
  std::vector<core::TrayIcon> TrayIcons();

 private:
  std::mutex mutex_;
  std::vector<core::MonitorArea> monitors_{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
  std::function<int(const core::MessageBoxRequest&)> answerer_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<size_t> open_;
  int boxRaises_ = 0;
  std::function<UINT(const core::PopupMenuRequest&)> menuAnswerer_;
  std::vector<PopupMenuRecord> menus_;
  std::vector<SystemLoopRecord> loops_;
  int desktopToggles_ = 0;
  int cursor_ = 0;
  int activations_ = 0;
  std::vector<std::wstring> urlCache_;
  std::function<void(const std::wstring&)> urlCacheDeleteHook_;
  std::vector<OtherProcessWindow> others_;
  bool trayAvailable_ = true;
  std::vector<core::TrayIcon> trayIcons_;
};

// Installs the headless driver for the process (test mains call this once).
HeadlessDriver& Install();
HeadlessDriver& Driver();

// Runs fn on the user-interface thread and waits for it.
void RunOnUi(const std::function<void()>& fn);

// Pointer and keyboard input at screen points, delivered on the user-interface thread.
void MouseMove(POINT screen, WPARAM keys = 0);
void MouseDown(POINT screen, UINT message = 0x0201);
void MouseUp(POINT screen, UINT message = 0x0202);
void Click(POINT screen);
void DoubleClick(POINT screen);
void PointerLeave();
// A click on a tray icon (WM_LBUTTONUP, WM_LBUTTONDBLCLK or WM_RBUTTONUP) at a screen point,
// as the desktop reports it; false when no such icon is shown.
bool ClickTrayIcon(HWND owner, UINT id, UINT mouseMessage, POINT screen = {});
void Key(HWND target, int virtualKey, bool down);
// Another process posts a message to a top-level window of ours.
void PostFromOtherProcess(HWND target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Waits until cond holds (checked on the user-interface thread) or the deadline passes.
// Call it from a thread other than the user-interface thread.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

}  // namespace glider::headless
