// Windows of other processes: finding windows by class and title, posting to them, and
// the filter that lets only chosen messages of other processes in.
#include <algorithm>

#include "platform/core/window/driver.h"
#include "platform/core/window/input.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/window/window_ops.h"

using namespace glider::core;

namespace {

// A window of another process has a handle of its own range: a tag above its 32-bit id,
// far from the handles this process gives out.
constexpr uintptr_t kOtherTag = uintptr_t{0x7E} << 40;
constexpr uintptr_t kOtherMask = ~uintptr_t{0xFFFFFFFF};

HWND OtherHandle(uint32_t id) { return reinterpret_cast<HWND>(kOtherTag | id); }

bool OtherId(HWND hwnd, uint32_t* id) {
  const auto v = reinterpret_cast<uintptr_t>(hwnd);
  // The upper 32 bits must equal the tag; id 0 is refused, so the tag alone never names a window.
  if ((v & kOtherMask) != kOtherTag || (v & 0xFFFFFFFF) == 0) return false;
  *id = static_cast<uint32_t>(v & 0xFFFFFFFF);
  return true;
}

bool Matches(const Window& w, LPCWSTR className, LPCWSTR windowName) {
  // A null class or title matches anything; with a class given, a window without one never
  // matches.
  if (className && (!w.cls || w.cls->name != className)) return false;
  return !windowName || w.text == windowName;
}

// Top-level windows of the class and title: this process's in stacking order, then the
// other processes' windows as the driver finds them.
std::vector<HWND> TopLevelWindows(LPCWSTR className, LPCWSTR windowName) {
  std::vector<HWND> found;
  {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    // Windows being destroyed are skipped.
    for (HWND h : m.zorder)
      if (Window* w = m.Find(h); w && !w->destroying && Matches(*w, className, windowName)) found.push_back(h);
  }
  if (HasDriver())
    for (uint32_t id : GetDriver().FindOtherProcessWindows(className, windowName)) found.push_back(OtherHandle(id));
  return found;
}

}  // namespace

namespace glider::core {

BOOL PostToOtherProcessWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  uint32_t id = 0;
  // Only handles made by OtherHandle reach the driver; any other handle, or no driver, fails.
  if (!OtherId(hwnd, &id) || !HasDriver()) return FALSE;
  return GetDriver().PostToOtherProcess(id, msg, wParam, lParam) ? TRUE : FALSE;
}

bool PostFromOutside(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT cursor) {
  // Each window allows 20 accepted posts from outside per second. The count restarts once a second
  // has passed since the window's current second began: 20 posts at 0.1 s fill it, a 21st at 0.9 s
  // is dropped, and one at 1.2 s starts a new second.
  constexpr int kOutsidePerSecond = 20;
  std::shared_ptr<ThreadQueue> queue;
  {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Window* w = m.Find(hwnd);
    if (!w || w->destroying) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - w->outsideSecond >= std::chrono::seconds(1)) {
      w->outsideSecond = now;
      w->outsideCount = 0;
    }
    if (w->outsideCount >= kOutsidePerSecond) return false;
    queue = w->queue;
  }
  // The count rises only after a successful post, so duplicates dropped by PostUnlessWaiting use
  // none of the quota; the window is looked up again because the lock was released, and if it is
  // gone the post still stands. The message time is 0.
  if (!PostUnlessWaiting(*queue, MSG{hwnd, message, wParam, lParam, 0, cursor})) return false;
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  if (Window* w = m.Find(hwnd)) ++w->outsideCount;
  return true;
}

void DeliverPostFromOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    WindowManager& m = WindowManager::Get();
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Window* w = m.Find(hwnd);
    // Child windows, and messages not allowed through ChangeWindowMessageFilterEx, are dropped;
    // the filter check and the post take the lock separately.
    if (!w || w->destroying || w->IsChild()) return;
    if (std::find(w->allowedFromOtherProcesses.begin(), w->allowedFromOtherProcesses.end(), message) ==
        w->allowedFromOtherProcesses.end())
      return;
  }
  PostFromOutside(hwnd, message, wParam, lParam, WindowManager::Get().cursor);
}

}  // namespace glider::core

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  // Class atoms and child windows: the client searches neither.
  if (parent || (className && IS_INTRESOURCE(className))) return nullptr;
  // Results come in stacking order for this process's windows, then the driver's order for other
  // processes.
  std::vector<HWND> found = TopLevelWindows(className, windowName);
  auto it = found.begin();
  // childAfter resumes the search after that handle; a handle not in the results gives null.
  if (childAfter) {
    it = std::find(found.begin(), found.end(), childAfter);
    if (it == found.end()) return nullptr;
    ++it;
  }
  return it == found.end() ? nullptr : *it;
}

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, CHANGEFILTERSTRUCT* status) {
  // status may be null; when given, its size must match exactly.
  if (status && status->cbSize != sizeof(CHANGEFILTERSTRUCT)) return FALSE;
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  Window* w = m.Find(hwnd);
  if (!w) return FALSE;
  std::vector<UINT>& allowed = w->allowedFromOtherProcesses;
  switch (action) {
    case MSGFLT_RESET:
      allowed.clear();
      break;
    case MSGFLT_ALLOW:
      // ALLOW adds a message once at most, so one DISALLOW removes it completely.
      if (std::find(allowed.begin(), allowed.end(), message) == allowed.end()) allowed.push_back(message);
      break;
    case MSGFLT_DISALLOW:
      std::erase(allowed, message);
      break;
    default:
      // Unknown actions fail without changing the filter.
      return FALSE;
  }
  if (status) status->ExtStatus = 0;
  return TRUE;
}
