// Monitors: which one a window is on, and its area and work area.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/core/window/driver.h"
#include "platform/core/window/monitor_api.h"
#include "platform/winuser.h"

using namespace glider::core;

namespace {

// The intersection area is computed in 64 bits and is 0 when the rectangles only touch or are
// apart; {0,0,100,100} and {50,50,200,200} overlap by 50×50 = 2500.
int64_t Overlap(const RECT& a, const RECT& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t Distance(const RECT& a, const RECT& b) {
  // The gap on each axis is 0 when the ranges meet; {0,0,10,10} and {13,14,20,20} give dx = 3, dy
  // = 4, so 25.
  const int64_t dx = std::max<int64_t>({0, b.left - a.right, a.left - b.right});
  const int64_t dy = std::max<int64_t>({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

size_t PrimaryIndex(const std::vector<MonitorArea>& monitors) {
  auto it = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
  // Index 0 is used when no monitor is marked primary.
  return it == monitors.end() ? 0 : static_cast<size_t>(it - monitors.begin());
}

// Handles are positions in the driver's list, counted from 1.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

namespace glider::core {

RECT PrimaryWorkArea() {
  const std::vector<MonitorArea> monitors = GetDriver().Monitors();
  if (monitors.empty()) return RECT{};
  return monitors[PrimaryIndex(monitors)].work;
}

}  // namespace glider::core

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  const std::vector<MonitorArea> monitors = GetDriver().Monitors();
  if (monitors.empty()) return nullptr;
  RECT r{};
  // A window without a rectangle gets the primary monitor, unless the flag is
  // MONITOR_DEFAULTTONULL.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(PrimaryIndex(monitors));
  size_t best = monitors.size();
  int64_t most = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    // The largest overlap wins; the strict comparison keeps the earlier monitor on a tie.
    if (int64_t o = Overlap(r, monitors[i].area); o > most) {
      most = o;
      best = i;
    }
  }
  if (best < monitors.size()) return HandleOf(best);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(PrimaryIndex(monitors));
  // With no overlap, the nearest monitor by squared gap is chosen only for
  // MONITOR_DEFAULTTONEAREST; MONITOR_DEFAULTTONULL and unknown flags give null.
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  int64_t nearest = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (int64_t d = Distance(r, monitors[i].area); d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return HandleOf(best);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (!info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  const std::vector<MonitorArea> monitors = GetDriver().Monitors();
  // The handle is the 1-based index, so 0 and values past the list are refused; the list is read
  // anew each call, so a handle kept across a monitor change may name another monitor.
  const auto index = reinterpret_cast<uintptr_t>(monitor);
  if (index == 0 || index > monitors.size()) return FALSE;
  const MonitorArea& m = monitors[index - 1];
  info->rcMonitor = m.area;
  info->rcWork = m.work;
  info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}
