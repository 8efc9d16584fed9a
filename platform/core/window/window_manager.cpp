/*
 * Keeps the process-wide registry of windows and window classes, the front-to-back order of
 * top-level windows, and the hit testing built on both. Tables, `zorder` and the active, focus,
 * capture and pointer handles are guarded by one recursive mutex. The mutex is recursive because
 * locked methods call other locked methods, such as `AddClass` calling `FindClass` and `Raise`
 * recursing through `OwnedBy`. `WindowFromScreenPoint` walks `zorder` front first and descends
 * into visible children. It tests the region and pixels only when the point lands on the top-level
 * window itself.
 */
#include "platform/core/window/window_manager.h"

#include <algorithm>

#include "platform/core/window/driver.h"
#include "platform/wingdi.h"

namespace glider::core {

// Negative sizes clamp to zero, and a buffer drawn elsewhere is capped at 1x1, so Resize(-5, 300)
// gives 0x1 there. An unchanged size keeps the pixels and the painted flag; any other size
// zero-fills and clears painted.
void PixelBuffer::Resize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (drawnElsewhere) {
    w = std::min(w, 1);
    h = std::min(h, 1);
  }
  if (w == width && h == height) return;
  width = w;
  height = h;
  painted = false;
  // A fresh vector: assigning fewer pixels would keep the larger allocation.
  std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), 0).swap(pixels);
}

namespace {
// Lives for the whole process, like the window manager: windows that outlive the message
// loop (a game window when the player quits from outside) are destroyed by static
// destructors, after any driver held in a static object would be gone.
Driver* gDriver = nullptr;
}  // namespace

// Any previous driver is deleted first, so passing null uninstalls it.
void InstallDriver(std::unique_ptr<Driver> driver) {
  delete gDriver;
  gDriver = driver.release();
}
Driver& GetDriver() { return *gDriver; }
bool HasDriver() { return gDriver != nullptr; }

WindowManager& WindowManager::Get() {
  static WindowManager* manager = new WindowManager();  // lives for the whole process
  return *manager;
}

Window* WindowManager::Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

Window* WindowManager::Add(std::unique_ptr<Window> w) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Handles start at 0x10010 and step by 0x10 (0x10010, 0x10020, ...), so they grow with creation
  // order.
  w->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 0x10;  // handles are never reused within a run
  Window* raw = w.get();
  windows_[raw->handle] = std::move(w);
  // Children never enter zorder; a new top-level window goes to the very front.
  if (!raw->IsChild()) zorder.insert(zorder.begin(), raw->handle);
  return raw;
}

// Runs under the caller's lock and clears every shared reference to the handle, so none is left
// pointing at an erased window.
void WindowManager::Unlink(HWND hwnd) {
  std::erase(zorder, hwnd);
  if (active == hwnd) active = nullptr;
  if (focus == hwnd) focus = nullptr;
  if (capture == hwnd) capture = nullptr;
  if (pointerWindow == hwnd) pointerWindow = nullptr;
}

void WindowManager::Remove(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Unlink(hwnd);
  windows_.erase(hwnd);
}

// Sorting by handle gives creation order, which `DeepestChildAt` reads as stacking order, later
// children being above earlier ones.
std::vector<Window*> WindowManager::All() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Window*> out;
  for (auto& [h, w] : windows_) out.push_back(w.get());
  std::sort(out.begin(), out.end(), [](Window* a, Window* b) { return a->handle < b->handle; });
  return out;
}

std::vector<Window*> WindowManager::ChildrenOf(HWND parent) {
  std::vector<Window*> out;
  for (Window* w : All())
    if (w->IsChild() && w->parent == parent) out.push_back(w);
  return out;
}

std::vector<Window*> WindowManager::OwnedBy(HWND owner) {
  std::vector<Window*> out;
  for (Window* w : All())
    if (!w->IsChild() && w->parent == owner) out.push_back(w);
  return out;
}

std::shared_ptr<WindowClass> WindowManager::FindClass(const std::wstring& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (auto& c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

ATOM WindowManager::AddClass(std::shared_ptr<WindowClass> cls) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // A duplicate name returns 0 and leaves the table unchanged.
  if (FindClass(cls->name)) return 0;
  classes_.push_back(std::move(cls));
  // The atom is 0xC000 plus the new count, so the first class gets 0xC001.
  return static_cast<ATOM>(0xC000 + classes_.size());
}

bool WindowManager::RemoveClass(const std::wstring& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto before = classes_.size();
  std::erase_if(classes_, [&](auto& c) { return c->name == name; });
  return classes_.size() != before;
}

namespace {

bool IsTopmost(WindowManager& m, HWND h) {
  Window* w = m.Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Index in zorder where a window of the given band goes when raised.
size_t BandStart(WindowManager& m, bool topmost) {
  // A topmost window goes to index 0; any other goes after the leading run of topmost windows.
  // With zorder [T1, T2, A, B] that is index 2.
  if (topmost) return 0;
  size_t i = 0;
  while (i < m.zorder.size() && IsTopmost(m, m.zorder[i])) ++i;
  return i;
}

}  // namespace

void WindowManager::Raise(Window& w) {
  if (w.IsChild()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::erase(zorder, w.handle);
  // Owned windows are raised afterwards, each to the front of its band, which puts them ahead of
  // the owner.
  zorder.insert(zorder.begin() + static_cast<long>(BandStart(*this, w.exStyle & WS_EX_TOPMOST)), w.handle);
  // Owned windows always stay above their owner.
  for (Window* owned : OwnedBy(w.handle)) Raise(*owned);
}

void WindowManager::Lower(Window& w) {
  if (w.IsChild()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::erase(zorder, w.handle);
  zorder.push_back(w.handle);
}

void WindowManager::PlaceAfter(Window& w, HWND after) {
  if (w.IsChild()) return;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = std::find(zorder.begin(), zorder.end(), after);
  // If after is not stacked, nothing moves. It is searched again after the erase because removing
  // w may shift its position.
  if (it == zorder.end()) return;
  std::erase(zorder, w.handle);
  it = std::find(zorder.begin(), zorder.end(), after);
  zorder.insert(it + 1, w.handle);
}

// Child rects are relative to the parent, so each ancestor's origin is added. A child at left 10
// inside a parent at left 100 ends at 110.
RECT ScreenRect(Window& w) {
  RECT r = w.rect;
  WindowManager& m = WindowManager::Get();
  Window* p = w.IsChild() ? m.Find(w.parent) : nullptr;
  while (p) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
    p = p->IsChild() ? m.Find(p->parent) : nullptr;
  }
  return r;
}

bool EffectivelyVisible(Window& w) {
  WindowManager& m = WindowManager::Get();
  Window* cur = &w;
  while (cur) {
    if (!cur->visible || cur->iconic) return false;
    cur = cur->IsChild() ? m.Find(cur->parent) : nullptr;
  }
  return true;
}

namespace {

bool Contains(const RECT& r, POINT pt) {
  return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// Recurses into the topmost visible child containing the point, and returns w when no child does.
HWND DeepestChildAt(Window& w, POINT pt) {
  auto children = WindowManager::Get().ChildrenOf(w.handle);
  // Later children are above earlier ones.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Window* c = *it;
    if (c->visible && Contains(ScreenRect(*c), pt)) return DeepestChildAt(*c, pt);
  }
  return w.handle;
}

}  // namespace

bool ClearPixel(const Window& w, int x, int y) {
  if (w.layered == LayeredMode::Opaque) return false;
  // For a layered window, points outside the pixel buffer count as clear.
  if (x < 0 || y < 0 || x >= w.pixels.width || y >= w.pixels.height) return true;
  const uint32_t p = w.pixels.pixels[static_cast<size_t>(y) * w.pixels.width + x];
  if (w.layered == LayeredMode::PerPixelAlpha) return (p >> 24) == 0;
  const COLORREF k = w.colorKey;
  // The key is rebuilt with red in bits 16-23, matching the pixel layout, before comparing the low
  // 24 bits.
  const uint32_t rgb = (uint32_t{GetRValue(k)} << 16) | (uint32_t{GetGValue(k)} << 8) | GetBValue(k);
  return (p & 0x00FFFFFF) == rgb;
}

bool TakesPointer(const Window& w, int x, int y) {
  if (w.region && !PtInRegion(w.region, x, y)) return false;
  return !ClearPixel(w, x, y);
}

HWND WindowFromScreenPoint(POINT pt) {
  WindowManager& m = WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  for (HWND h : m.zorder) {
    Window* w = m.Find(h);
    // Hidden, minimised or disabled windows are skipped, so the point falls through to windows
    // behind them.
    if (!w || !EffectivelyVisible(*w) || !w->enabled) continue;
    if (!Contains(w->rect, pt)) continue;
    const HWND hit = DeepestChildAt(*w, pt);
    // A clear pixel or a point outside the region only passes through when the hit is the
    // top-level window itself; a child hit is returned without that test.
    if (hit == h && !TakesPointer(*w, pt.x - w->rect.left, pt.y - w->rect.top)) continue;
    return hit;
  }
  return nullptr;
}

}  // namespace glider::core
