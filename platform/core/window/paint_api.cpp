// Invalidation and painting. Painting goes into the window's pixels; the driver presents them.
#include <algorithm>

#include "platform/core/window/driver.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/window/window_ops.h"

using namespace glider::core;

namespace {

// A rectangle with zero or negative width or height counts as empty, so {5, 5, 5, 9} is empty, and
// so is the default RECT{} that marks "nothing invalid".
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty side is ignored rather than taken into the bounding box, so the cleared RECT{} in
// w->invalid does not pull the area toward the origin: {0,0,0,0} with {10,10,20,20} gives
// {10,10,20,20}, not {0,0,20,20}.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Bounds the rectangle to the client area, which runs from 0,0 to the window's width and height; a
// rectangle wholly outside comes back empty.
RECT Clip(const RECT& r, const Window& w) {
  return RECT{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w.rect.right - w.rect.left),
              std::min(r.bottom, w.rect.bottom - w.rect.top)};
}

}  // namespace

// Merges the clipped area into w->invalid under the manager's lock and copies out the queue
// pointer, so the thread is woken only after the lock is released; the erase flag is ignored.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  WindowManager& m = WindowManager::Get();
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard<std::recursive_mutex> lock(m.mutex);
    Window* w = m.Find(hwnd);
    if (!w) return FALSE;
    RECT all{0, 0, w->Width(), w->Height()};
    RECT r = rect ? Clip(*rect, *w) : all;
    if (Empty(r)) return TRUE;
    w->invalid = Union(w->invalid, r);
    w->needsPaint = true;
    queue = w->queue;
  }
  Wake(*queue);
  return TRUE;
}

// The rectangle is ignored: the whole pending area is dropped and no WM_PAINT is left owed.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w) return FALSE;
  w->needsPaint = false;
  w->invalid = RECT{};
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w) return FALSE;
  // WM_PAINT is sent synchronously, and only when a paint is owed and the window can be seen;
  // otherwise this does nothing and still returns TRUE.
  if (w->needsPaint && EffectivelyVisible(*w)) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  // The region is ignored; invalidating comes before the update so that RDW_UPDATENOW paints what
  // was just invalidated.
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = WindowManager::Get().Find(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  // With nothing invalid, as for a WM_PAINT sent without an invalidation, the whole client area is
  // painted. The pending area is cleared before drawing, so anything invalidated during painting
  // stays owed for the next pass.
  ps->rcPaint = Empty(w->invalid) ? RECT{0, 0, w->Width(), w->Height()} : w->invalid;
  w->invalid = RECT{};
  w->needsPaint = false;
  ps->hdc = AcquireWindowDC(*w, &ps->rcPaint);
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseWindowDC(ps->hdc);
  if (Window* w = WindowManager::Get().Find(hwnd)) {
    const RECT& r = ps->rcPaint;
    // Only a paint that covers the whole buffer marks it painted: for a 100 by 50 buffer, rcPaint
    // {0,0,100,50} does, and {0,0,100,49} does not.
    if (r.left <= 0 && r.top <= 0 && r.right >= w->pixels.width && r.bottom >= w->pixels.height)
      w->pixels.painted = true;
    GetDriver().Present(*w, ps->rcPaint);
  }
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  Window* w = WindowManager::Get().Find(hwnd);
  return w ? AcquireWindowDC(*w, nullptr) : nullptr;
}

// Everything drawn on the DC is presented whole, except for a per-pixel-alpha layered window; the
// result is 1 in every case.
int ReleaseDC(HWND hwnd, HDC dc) {
  ReleaseWindowDC(dc);
  // What is drawn on a layered window's own DC shows nowhere: its content comes whole.
  if (Window* w = WindowManager::Get().Find(hwnd); w && w->layered != LayeredMode::PerPixelAlpha)
    GetDriver().Present(*w, RECT{0, 0, w->Width(), w->Height()});
  return 1;
}
