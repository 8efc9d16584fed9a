/*
 * Turns the driver's pointer, key and window events into posted or sent window messages. It also
 * keeps the input state, held in WindowManager, that the Win32 query functions read. A per-window
 * tracking table drives WM_MOUSEHOVER and WM_MOUSELEAVE for TrackMouseEvent. PointerOver runs on
 * each move: it sends leave to the window the pointer left and re-arms hover when the cursor
 * strays from its anchor. A cursor handle is the address of an entry in a fixed table, and the
 * driver receives the entry's id.
 */
#include "platform/core/window/input.h"

#include <map>

#include "platform/core/window/driver.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/window/window_ops.h"

using namespace glider::core;

namespace {

constexpr UINT_PTR kHoverTimer = 0xFFFF0001;
constexpr DWORD kDefaultHoverMs = 400;
// The cursor may stray this many pixels from the anchor on either axis before the hover timer
// restarts.
constexpr int kHoverSlop = 2;  // half of the default hover rectangle

// flags holds whichever of TME_HOVER and TME_LEAVE are still pending.
struct Tracking {
  DWORD flags = 0;
  DWORD hoverMs = kDefaultHoverMs;
  POINT anchor{};
};

// Touched on the user-interface thread only.
std::map<HWND, Tracking>& TrackingTable() {
  static std::map<HWND, Tracking> table;
  return table;
}

// Client coordinates are packed as 16-bit words, so a negative value keeps only its low bits; x =
// -3 becomes 0xFFFD.
LPARAM ClientLParam(HWND hwnd, POINT screen) {
  POINT p = screen;
  ScreenToClient(hwnd, &p);
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Anchors hover at the current cursor and restarts the timer with hoverMs. The callback looks the
// window up again, since its entry may be gone by then. It posts hover once and clears TME_HOVER,
// so another hover needs a new TrackMouseEvent.
void ArmHover(HWND hwnd, Tracking& t) {
  t.anchor = WindowManager::Get().cursor;
  StartInternalTimer(hwnd, kHoverTimer, t.hoverMs, [hwnd] {
    auto& table = TrackingTable();
    auto it = table.find(hwnd);
    if (it == table.end() || !(it->second.flags & TME_HOVER) || !IsWindow(hwnd)) return;
    it->second.flags &= ~TME_HOVER;
    PostMessageW(hwnd, WM_MOUSEHOVER, 0, ClientLParam(hwnd, WindowManager::Get().cursor));
  });
}

// Removes the window's whole tracking entry and stops its timer. Leave is posted only if TME_LEAVE
// was requested and the window still exists.
void Leave(HWND hwnd) {
  auto& table = TrackingTable();
  auto it = table.find(hwnd);
  if (it == table.end()) return;
  bool wanted = it->second.flags & TME_LEAVE;
  table.erase(it);
  StopInternalTimer(hwnd, kHoverTimer);
  if (wanted && IsWindow(hwnd)) PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

// When the pointer changes windows, the old window gets its leave first. Hover restarts only when
// the cursor has moved beyond the slop, so small jitters do not hold it back.
void PointerOver(HWND target) {
  WindowManager& m = WindowManager::Get();
  if (m.pointerWindow != target) {
    HWND old = m.pointerWindow;
    m.pointerWindow = target;
    if (old) Leave(old);
  }
  auto& table = TrackingTable();
  auto it = table.find(target);
  if (it != table.end() && (it->second.flags & TME_HOVER)) {
    POINT c = m.cursor;
    if (std::abs(c.x - it->second.anchor.x) > kHoverSlop || std::abs(c.y - it->second.anchor.y) > kHoverSlop)
      ArmHover(target, it->second);
  }
}

struct SystemCursor {
  int id;
};
// Only these ids can be loaded as cursors.
SystemCursor kCursors[] = {{32512}, {32513}, {32514}, {32642}, {32643}, {32644}, {32645}, {32646}, {32649}};
HCURSOR gCurrentCursor = nullptr;

}  // namespace

namespace glider::core {

// Capture wins. Otherwise the window under the point is used, but only if it is topLevel or one of
// its children; else topLevel itself. The left and right button state is copied from keys on every
// message.
void DeliverMouse(HWND topLevel, UINT message, POINT screen, WPARAM keys, int wheelDelta) {
  WindowManager& m = WindowManager::Get();
  m.cursor = screen;
  HWND target = m.capture;
  if (!target) {
    target = WindowFromScreenPoint(screen);
    if (!target || (topLevel && target != topLevel && !IsChild(topLevel, target))) target = topLevel;
  }
  if (!target || !m.Find(target)) return;
  if (message == WM_MOUSEMOVE) PointerOver(target);
  m.keyDown[VK_LBUTTON] = keys & MK_LBUTTON;
  m.keyDown[VK_RBUTTON] = keys & MK_RBUTTON;
  if (message == WM_MOUSEWHEEL) {
    // The wheel goes to the focus window with screen coordinates.
    HWND focus = m.focus && m.Find(m.focus) ? m.focus : target;
    // Keys go in the low word and the wheel delta in the high word, with the point in screen
    // coordinates.
    PostMessageW(focus, message, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(wheelDelta)),
                 MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    return;
  }
  PostMessageW(target, message, keys, ClientLParam(target, screen));
}

// The pointer is over none of our windows, so the window it was last over gets its leave.
void DeliverPointerLeft() {
  WindowManager& m = WindowManager::Get();
  HWND old = m.pointerWindow;
  m.pointerWindow = nullptr;
  if (old) Leave(old);
}

// keyDown changes as soon as the driver delivers a key. With no target and no focus, nothing is
// posted.
void DeliverKey(HWND target, UINT message, int virtualKey, LPARAM lParam) {
  WindowManager& m = WindowManager::Get();
  if (virtualKey >= 0 && virtualKey < 256)
    m.keyDown[virtualKey] = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  if (!target) target = m.focus;
  if (target) PostMessageW(target, message, static_cast<WPARAM>(virtualKey), lParam);
}

void DeliverChar(HWND target, wchar_t ch) {
  if (!target) target = WindowManager::Get().focus;
  if (target) PostMessageW(target, WM_CHAR, static_cast<WPARAM>(ch), 1);
}

// Only top-level windows are handled. The record is updated before any message is sent, so
// handlers see the new rect. A resize grows or shrinks the pixel buffer and invalidates the client
// area before WM_SIZE. WM_MOVE is skipped if the window is destroyed while handling WM_SIZE.
void DeliverMoved(HWND hwnd, const RECT& r) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w || w->IsChild()) return;
  bool moved = r.left != w->rect.left || r.top != w->rect.top;
  bool sized = r.right - r.left != w->Width() || r.bottom - r.top != w->Height();
  if (!moved && !sized) return;
  w->rect = r;
  if (sized) {
    w->pixels.Resize(r.right - r.left, r.bottom - r.top);
    InvalidateRect(hwnd, nullptr, FALSE);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
  }
  if (moved && IsWindow(hwnd))
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
}

void DeliverActivated(HWND hwnd, bool active) {
  WindowManager& m = WindowManager::Get();
  if (!m.Find(hwnd)) return;
  // A deactivation clears activation only when it names the active window, so a late report about
  // an older window changes nothing.
  if (active)
    Activate(hwnd, false);
  else if (m.active == hwnd)
    Activate(nullptr, false);
}

// Arrives as a close system command, so the window's own handling decides what happens.
void DeliverCloseRequest(HWND hwnd) {
  if (IsWindow(hwnd)) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DeliverIconic(HWND hwnd, bool iconic) {
  if (Window* w = WindowManager::Get().Find(hwnd)) SetIconic(*w, iconic);
}

// keyState, which GetKeyState reads, changes only when a key message is taken from a queue.
void NoteKeyTaken(const MSG& m) {
  bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  if ((down || m.message == WM_KEYUP || m.message == WM_SYSKEYUP) && m.wParam < 256)
    WindowManager::Get().keyState[m.wParam] = down;
}

// Returns 0 for any handle not taken from kCursors, null included.
int SystemCursorId(HCURSOR cursor) {
  for (auto& c : kCursors)
    if (reinterpret_cast<HCURSOR>(&c) == cursor) return c.id;
  return 0;
}

}  // namespace glider::core

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  // Only system cursors load: the instance must be null and the name an integer id found in the
  // table.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  for (auto& c : kCursors)
    if (c.id == id) return reinterpret_cast<HCURSOR>(&c);
  return nullptr;
}

// The driver is told only when the cursor actually changes.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = gCurrentCursor;
  if (cursor != old) {
    gCurrentCursor = cursor;
    if (HasDriver()) GetDriver().SetCursor(SystemCursorId(cursor));
  }
  return old;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = WindowManager::Get().cursor;
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  WindowManager& m = WindowManager::Get();
  // Mouse buttons report their delivered state and other keys their taken state. Only the high bit
  // is ever set.
  bool button = virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON;
  return (button ? m.keyDown[virtualKey] : m.keyState[virtualKey]) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || !IsWindow(tme->hwndTrack)) return FALSE;
  HWND hwnd = tme->hwndTrack;
  auto& table = TrackingTable();
  // Cancelling clears only the requested bits, and stops the hover timer once hover is no longer
  // pending. The entry itself stays in the table.
  if (tme->dwFlags & TME_CANCEL) {
    auto it = table.find(hwnd);
    if (it != table.end()) {
      it->second.flags &= ~(tme->dwFlags & (TME_HOVER | TME_LEAVE));
      if (!(it->second.flags & TME_HOVER)) StopInternalTimer(hwnd, kHoverTimer);
    }
    return TRUE;
  }
  WindowManager& m = WindowManager::Get();
  // When the pointer is not over this window, a hover request is dropped.
  if (m.pointerWindow != hwnd) {
    // As on Windows: asking for leave while the pointer is elsewhere reports it at once.
    if (tme->dwFlags & TME_LEAVE) PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  Tracking& t = table[hwnd];
  t.flags |= tme->dwFlags & (TME_HOVER | TME_LEAVE);
  if (tme->dwFlags & TME_HOVER) {
    // New flags add to the pending ones, and HOVER_DEFAULT selects 400 ms.
    t.hoverMs = tme->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverMs : tme->dwHoverTime;
    ArmHover(hwnd, t);
  }
  return TRUE;
}

BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme) { return TrackMouseEvent(tme); }

// An unknown window clears capture. The previous capture window is returned either way.
HWND SetCapture(HWND hwnd) {
  WindowManager& m = WindowManager::Get();
  HWND old = m.capture;
  m.capture = m.Find(hwnd) ? hwnd : nullptr;
  return old;
}

BOOL ReleaseCapture() {
  WindowManager::Get().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return WindowManager::Get().capture; }
