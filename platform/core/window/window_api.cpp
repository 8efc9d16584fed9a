// Creation, destruction, placement, visibility and activation of windows.
#include <algorithm>

#include "platform/core/text/utf.h"
#include "platform/core/window/driver.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/tray.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/window/window_ops.h"

using glider::core::CallOn;
using glider::core::GetDriver;
using glider::core::Window;
using glider::core::WindowManager;

namespace glider::core {

namespace {

// Looks the handle up afresh; it returns null once the window is gone. The code below calls it
// again after each SendMessageW, because a window procedure may destroy its own window.
Window* Owned(HWND hwnd) { return WindowManager::Get().Find(hwnd); }

// Runs fn on the window's thread; false when the window is gone.
template <typename Fn>
bool OnWindowThread(HWND hwnd, Fn&& fn) {
  // On the owner thread fn runs at once. Otherwise it runs on the window's queue, where the handle
  // is looked up again, because the window may be destroyed before the call gets to run; false
  // then, and for an unknown handle.
  Window* w = Owned(hwnd);
  if (!w) return false;
  if (w->thread == std::this_thread::get_id()) {
    fn(*w);
    return true;
  }
  auto queue = w->queue;
  bool ok = false;
  CallOn(*queue, [&] {
    if (Window* again = Owned(hwnd)) {
      fn(*again);
      ok = true;
    }
  });
  return ok;
}

// WM_SIZE comes before WM_MOVE, and WM_MOVE is sent only if the window survived WM_SIZE. The WORD
// casts keep the low 16 bits, so a left edge of -10 arrives as 0xFFF6.
void SendSizeMove(Window& w) {
  HWND h = w.handle;
  SendMessageW(h, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(w.Width()), static_cast<WORD>(w.Height())));
  if (Window* again = Owned(h))
    SendMessageW(h, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(again->rect.left), static_cast<WORD>(again->rect.top)));
}

}  // namespace

// m.active is updated before any message is sent, so handlers of WM_ACTIVATE already see the new
// active window. The old window is told first, then the new one; askDriver decides whether the
// driver hears of it.
void Activate(HWND hwnd, bool askDriver) {
  WindowManager& m = WindowManager::Get();
  HWND old = m.active;
  if (old == hwnd) return;
  m.active = hwnd;
  if (old && Owned(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  if (hwnd && Owned(hwnd)) {
    SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    if (Window* w = Owned(hwnd)) {
      if (askDriver) GetDriver().WindowActivated(*w);
      // The focus goes to the activated window unless it already lies inside it.
      HWND f = m.focus;
      // Focus moves only when nothing has it or it lies outside the new window, so a focused child
      // of that window keeps the focus.
      if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
    }
  }
}

// After the active window disappears: its owner if it can take activation, else the
// frontmost visible window of the same thread.
void ActivateNext(Window& gone) {
  WindowManager& m = WindowManager::Get();
  // Only the loss of the active window moves activation; hiding or destroying any other window
  // changes nothing.
  if (m.active != gone.handle) return;
  // For a top-level window, parent holds the owner; a child never hands activation to its parent
  // here.
  Window* owner = gone.IsChild() ? nullptr : Owned(gone.parent);
  if (owner && EffectivelyVisible(*owner) && !owner->destroying) {
    Activate(owner->handle, true);
    return;
  }
  // The loop walks a copy of zorder because Activate sends messages whose handlers may restack
  // windows. It picks the first candidate there that is on the same thread, visible, not being
  // destroyed and able to take activation.
  for (HWND h : std::vector<HWND>(m.zorder)) {
    Window* w = Owned(h);
    if (w && w != &gone && !w->destroying && EffectivelyVisible(*w) && w->thread == gone.thread &&
        !(w->exStyle & WS_EX_NOACTIVATE)) {
      Activate(h, true);
      return;
    }
  }
  // With no candidate, no window is active, and the driver is not told.
  Activate(nullptr, false);
}

void SetVisible(Window& w, bool visible) {
  if (w.visible == visible) return;
  HWND h = w.handle;
  // The flag is set before WM_SHOWWINDOW, so the handler already sees the new state; a second call
  // with the same state returns at once.
  w.visible = visible;
  SendMessageW(h, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  if (Window* again = Owned(h)) {
    if (visible) {
      WindowManager::Get().Raise(*again);
      // Pixels kept whole from before it was hidden are shown as they are; what was invalidated
      // meanwhile is still painted.
      if (!again->IsChild() && !again->pixels.painted) InvalidateRect(h, nullptr, FALSE);
    }
    // The driver is told in both directions, and only a hide moves activation on.
    GetDriver().WindowShown(*again);
    if (!visible) ActivateNext(*again);
  }
}

void SetIconic(Window& w, bool iconic) {
  if (w.iconic == iconic) return;
  HWND h = w.handle;
  w.iconic = iconic;
  // Owned windows are hidden with a minimised owner and come back with it.
  for (Window* owned : WindowManager::Get().OwnedBy(h)) {
    if (iconic && owned->visible) {
      owned->hiddenWithOwner = true;
      SetVisible(*owned, false);
    } else if (!iconic && owned->hiddenWithOwner) {
      owned->hiddenWithOwner = false;
      SetVisible(*owned, true);
    }
  }
  if (Window* again = Owned(h)) {
    GetDriver().WindowShown(*again);
    if (iconic) {
      // A minimised WM_SIZE carries no size.
      SendMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
      if (Window* w2 = Owned(h)) ActivateNext(*w2);
    } else {
      SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(static_cast<WORD>(again->Width()), static_cast<WORD>(again->Height())));
    }
  }
}

void DestroyTree(Window& w) {
  HWND h = w.handle;
  // Set first, so a DestroyWindow that re-enters during the messages below does nothing, and
  // ActivateNext never picks this window.
  w.destroying = true;
  WindowManager& m = WindowManager::Get();
  // Owned windows go first, as on Windows.
  for (Window* owned : m.OwnedBy(h)) DestroyWindow(owned->handle);
  if (Window* again = Owned(h)) {
    // Only a top-level window is hidden on the driver; its children go with it.
    if (again->visible && !again->IsChild()) {
      again->visible = false;
      GetDriver().WindowShown(*again);
    }
    ActivateNext(*again);
    if (m.focus == h) m.focus = nullptr;
  }
  SendMessageW(h, WM_DESTROY, 0, 0);
  // Children are destroyed depth-first, after the parent's WM_DESTROY and before its WM_NCDESTROY.
  for (Window* child : m.ChildrenOf(h)) DestroyTree(*child);
  SendMessageW(h, WM_NCDESTROY, 0, 0);
  // Timers, tray icons, the driver's side and the window's resources are all released before the
  // record leaves the manager.
  if (Window* again = Owned(h)) {
    DropTimersOf(h);
    DropTrayIconsOf(h);
    GetDriver().WindowDestroyed(*again);
    ReleaseWindowResources(*again);
    m.Remove(h);
  }
}

}  // namespace glider::core

using namespace glider::core;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // Only a class name given as a string is accepted, not an atom, and a window procedure is
  // required.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->iconSmall = wc->hIconSm;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  return WindowManager::Get().AddClass(std::move(cls));
}

// The instance is ignored: classes are found by name alone.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  return className && !IS_INTRESOURCE(className) && WindowManager::Get().RemoveClass(className) ? TRUE
                                                                                                : FALSE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  if (!className || IS_INTRESOURCE(className) || !wc) return FALSE;
  auto cls = WindowManager::Get().FindClass(className);
  if (!cls) return FALSE;
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  // No extra bytes or menu name are kept, so these are always reported as 0 and null;
  // lpszClassName returns the caller's own pointer.
  wc->cbClsExtra = 0;
  wc->cbWndExtra = 0;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = className;
  wc->hIconSm = cls->iconSmall;
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WindowManager& m = WindowManager::Get();
  if (!className || IS_INTRESOURCE(className)) return nullptr;
  auto cls = m.FindClass(className);
  if (!cls) return nullptr;
  // A child needs an existing parent, and any non-null parent or owner must be a live window.
  if ((style & WS_CHILD) && !m.Find(parent)) return nullptr;
  if (parent && !m.Find(parent)) return nullptr;

  auto queue = CurrentQueue();
  // The first thread to create a window becomes the user-interface queue if none has been set.
  if (!UiQueue()) SetUiQueue(queue);

  auto rec = std::make_unique<Window>();
  rec->cls = cls;
  rec->proc = cls->proc;
  // WS_VISIBLE is held back and applied by ShowWindow at the end, so WM_SHOWWINDOW comes after
  // WM_CREATE. A negative size is clamped to zero, so a width of -5 gives right == x.
  rec->style = style & ~WS_VISIBLE;
  rec->exStyle = exStyle;
  rec->parent = parent;
  rec->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  rec->text = windowName ? windowName : L"";
  rec->thread = std::this_thread::get_id();
  rec->queue = queue;
  rec->instance = instance;
  rec->pixels.Resize(width, height);
  Window* w = m.Add(std::move(rec));
  HWND h = w->handle;

  GetDriver().WindowCreated(*w);

  // The order follows CREATESTRUCTW's layout, with height (cy) before width (cx) and y before x.
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A WM_NCCREATE result of 0 aborts creation; if the procedure destroyed the window itself, the
  // check below returns null instead.
  if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && Owned(h)) {
    DestroyTree(*Owned(h));
    return nullptr;
  }
  if (!Owned(h)) return nullptr;
  // A WM_CREATE result of -1 aborts creation and destroys the window.
  if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (Window* again = Owned(h)) DestroyTree(*again);
    return nullptr;
  }
  Window* again = Owned(h);
  if (!again) return nullptr;
  SendSizeMove(*again);
  if ((style & WS_VISIBLE) && Owned(h)) ShowWindow(h, SW_SHOW);
  // The result is null if any handler destroyed the window during the size, move or show messages.
  return Owned(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  return OnWindowThread(hwnd,
                        [](Window& w) {
                          // A window already being destroyed is left alone; the call still returns
                          // TRUE.
                          if (!w.destroying) DestroyTree(w);
                        })
             ? TRUE
             : FALSE;
}

BOOL IsWindow(HWND hwnd) { return WindowManager::Get().Find(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  Window* w = m.Find(hwnd);
  if (!w) return FALSE;
  // Windows reports a minimised window as visible.
  for (Window* cur = w; cur; cur = cur->IsChild() ? m.Find(cur->parent) : nullptr)
    if (!cur->visible) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Owned(hwnd);
  return w && w->iconic ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  WindowManager& m = WindowManager::Get();
  Window* w = m.Find(hwnd);
  // Parent links are followed only while the window is WS_CHILD, so a top-level window's owner
  // never counts as its parent.
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = m.Find(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = Owned(hwnd);
  // For a top-level window this returns its owner.
  return w ? w->parent : nullptr;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Owned(hwnd);
  // Only GW_OWNER is answered, and only for top-level windows; any other command gives null.
  if (!w || cmd != GW_OWNER || w->IsChild()) return nullptr;
  return w->parent;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  BOOL wasVisible = FALSE;
  OnWindowThread(hwnd, [&](Window& w) {
    wasVisible = w.visible ? TRUE : FALSE;
    HWND h = w.handle;
    switch (cmd) {
      case SW_HIDE:
        SetVisible(w, false);
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
        // A hidden window is shown first and then minimised.
        if (!w.visible) SetVisible(w, true);
        if (Window* again = Owned(h)) SetIconic(*again, true);
        break;
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE:
        SetVisible(w, true);
        // SW_SHOWNA leaves a minimised window minimised, while SW_SHOWNOACTIVATE restores it;
        // neither activates.
        if (Window* again = Owned(h); again && cmd == SW_SHOWNOACTIVATE) SetIconic(*again, false);
        break;
      default:  // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE, SW_MAXIMIZE
        SetVisible(w, true);
        // SW_SHOW does not restore a minimised window, and the other commands do. Activation
        // follows only for a top-level window that is not minimised and lacks WS_EX_NOACTIVATE.
        if (Window* again = Owned(h); again && cmd != SW_SHOW) SetIconic(*again, false);
        if (Window* again = Owned(h);
            again && !again->IsChild() && !again->iconic && !(again->exStyle & WS_EX_NOACTIVATE))
          Activate(h, true);
        break;
    }
  });
  return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return OnWindowThread(hwnd,
                        [&](Window& w) {
                          HWND h = w.handle;
                          WindowManager& m = WindowManager::Get();
                          // Stacking applies to top-level windows only. HWND_TOPMOST and
                          // HWND_NOTOPMOST set or clear the flag before raising, so where the
                          // raise places the window can depend on that flag.
                          if (!(flags & SWP_NOZORDER) && !w.IsChild()) {
                            if (insertAfter == HWND_TOPMOST) {
                              w.exStyle |= WS_EX_TOPMOST;
                              m.Raise(w);
                            } else if (insertAfter == HWND_NOTOPMOST) {
                              w.exStyle &= ~WS_EX_TOPMOST;
                              m.Raise(w);
                            } else if (insertAfter == HWND_TOP) {
                              m.Raise(w);
                            } else if (insertAfter == HWND_BOTTOM) {
                              m.Lower(w);
                            } else {
                              m.PlaceAfter(w, insertAfter);
                            }
                            GetDriver().WindowStacked(w);
                          }
                          RECT old = w.rect;
                          RECT r = old;
                          // A move keeps the size and a resize keeps the new origin: old
                          // {10,10,110,60} with x=50, y=20, cx=200 becomes {50,20,150,70} and then
                          // {50,20,250,70}.
                          if (!(flags & SWP_NOMOVE)) {
                            r.right = x + (old.right - old.left);
                            r.bottom = y + (old.bottom - old.top);
                            r.left = x;
                            r.top = y;
                          }
                          if (!(flags & SWP_NOSIZE)) {
                            r.right = r.left + std::max(cx, 0);
                            r.bottom = r.top + std::max(cy, 0);
                          }
                          bool moved = r.left != old.left || r.top != old.top;
                          bool sized = (r.right - r.left) != (old.right - old.left) ||
                                       (r.bottom - r.top) != (old.bottom - old.top);
                          if (moved || sized) {
                            w.rect = r;
                            // On a resize the pixels are resized, the whole client area is
                            // invalidated and WM_SIZE is sent; WM_MOVE follows only if the window
                            // survived.
                            if (sized) w.pixels.Resize(r.right - r.left, r.bottom - r.top);
                            GetDriver().WindowMoved(w);
                            if (sized) {
                              InvalidateRect(h, nullptr, FALSE);
                              SendMessageW(h, WM_SIZE, SIZE_RESTORED,
                                           MAKELPARAM(static_cast<WORD>(r.right - r.left),
                                                      static_cast<WORD>(r.bottom - r.top)));
                            }
                            if (moved && Owned(h))
                              SendMessageW(h, WM_MOVE, 0,
                                           MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
                          }
                          if (Window* again = Owned(h)) {
                            // When both flags are given, SWP_SHOWWINDOW wins.
                            if (flags & SWP_SHOWWINDOW)
                              SetVisible(*again, true);
                            else if (flags & SWP_HIDEWINDOW)
                              SetVisible(*again, false);
                          }
                        })
             ? TRUE
             : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // The repaint flag is ignored; the z-order is left unchanged.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  Window* w = m.Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ScreenRect(*w);
  return TRUE;
}

// The client area is the whole window, starting at 0,0, so no frame is taken away.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  Window* w = m.Find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->Width(), w->Height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !GetWindowRect(hwnd, &r)) return FALSE;
  // Client and window origins are the same point here, so the offset is the window rectangle's
  // top-left corner.
  pt->x += r.left;
  pt->y += r.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  RECT r;
  if (!pt || !GetWindowRect(hwnd, &r)) return FALSE;
  pt->x -= r.left;
  pt->y -= r.top;
  return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = Owned(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // The stored style never holds WS_VISIBLE or WS_MINIMIZE, so both are rebuilt from the
      // visible and iconic flags. An unknown index gives 0.
      return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->iconic ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  OnWindowThread(hwnd, [&](Window& w) {
    // The old value is read through the getter, so the returned style includes the rebuilt
    // visibility bits.
    old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
      case GWL_STYLE: {
        DWORD s = static_cast<DWORD>(value);
        // Visibility changes through ShowWindow only.
        w.style = (s & ~(WS_VISIBLE | WS_MINIMIZE)) | (w.style & WS_CHILD);
        GetDriver().WindowStyleChanged(w);
        break;
      }
      case GWL_EXSTYLE:
        w.exStyle = static_cast<DWORD>(value);
        GetDriver().WindowStyleChanged(w);
        break;
      case GWLP_USERDATA:
        w.userData = value;
        break;
      case GWLP_WNDPROC:
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
      default:
        break;
    }
  });
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  // Style values are widened through DWORD, so a style with the top bit set is not sign-extended
  // when LONG_PTR is wider than LONG.
  LONG_PTR v =
      index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value;
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, v));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  return OnWindowThread(hwnd,
                        [&](Window& w) {
                          w.text = text ? text : L"";
                          GetDriver().WindowTextChanged(w);
                        })
             ? TRUE
             : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = Owned(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // The count comes from CopyToBuffer; a null buffer or a size of zero or less gives 0.
  return static_cast<int>(CopyToBuffer(w->text, buffer, static_cast<size_t>(size)));
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = Owned(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  return static_cast<int>(CopyToBuffer(w->cls->name, buffer, static_cast<size_t>(size)));
}

// One active window serves as both the foreground and the active window.
HWND GetForegroundWindow() { return WindowManager::Get().active; }
HWND GetActiveWindow() { return WindowManager::Get().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  return OnWindowThread(hwnd,
                        [&](Window& w) {
                          HWND top = w.handle;
                          WindowManager& m = WindowManager::Get();
                          // Climbs from a child to its top-level window, because activation
                          // applies only to top-level windows.
                          while (Window* cur = m.Find(top)) {
                            if (!cur->IsChild()) break;
                            top = cur->parent;
                          }
                          Window* t = m.Find(top);
                          // A window waiting on its message box hands the activation to the box.
                          if (t && t->openMessageBoxes > 0) {
                            GetDriver().RaiseMessageBox(top);
                            return;
                          }
                          if (t) m.Raise(*t);
                          Activate(top, true);
                        })
             ? TRUE
             : FALSE;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = WindowManager::Get().active;
  // The previous active window is returned even when activation went to a message box instead.
  SetForegroundWindow(hwnd);
  return old;
}

HWND GetFocus() { return WindowManager::Get().focus; }

HWND SetFocus(HWND hwnd) {
  WindowManager& m = WindowManager::Get();
  HWND old = m.focus;
  // Re-focusing the focused window sends nothing; an unknown non-null handle gives null and leaves
  // the focus as it was.
  if (old == hwnd) return old;
  if (hwnd && !m.Find(hwnd)) return nullptr;
  // The focus is recorded before the messages, so WM_KILLFOCUS handlers already see the new owner;
  // focusing null sends only WM_KILLFOCUS.
  m.focus = hwnd;
  if (old && m.Find(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && m.Find(hwnd)) {
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    if (Window* w = m.Find(hwnd)) GetDriver().WindowFocused(*w);
  }
  return old;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  BOOL wasDisabled = FALSE;
  OnWindowThread(hwnd, [&](Window& w) {
    // The result is the previous disabled state; no message is sent and the driver is not told.
    wasDisabled = w.enabled ? FALSE : TRUE;
    w.enabled = enable != FALSE;
  });
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Owned(hwnd);
  return w && w->enabled ? TRUE : FALSE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  return OnWindowThread(hwnd,
                        [&](Window& w) {
                          // The driver hears of the new shape after the region is replaced; with
                          // redraw, the whole client area is invalidated.
                          ReplaceRegion(w, region);
                          GetDriver().WindowShapeChanged(w);
                          if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
                        })
             ? 1
             : 0;
}
