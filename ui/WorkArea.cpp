/*
 * Finds the screen area a window may use and places a window inside it. WorkAreaOf gives the
 * rectangle that PlaceInWorkArea takes as work.
 */
#include "ui/WorkArea.h"

RECT WorkAreaOf(HWND window) {
  RECT work{};
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  // Only a shown, non-minimised window uses its own monitor. Otherwise, or when the monitor query
  // fails, the primary work area is used; it stays all zero if that call fails too.
  if (IsWindowVisible(window) && !IsIconic(window) &&
      GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info))
    return info.rcWork;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

POINT PlaceInWorkArea(const RECT& work, LONG width, LONG height, const RECT& keep) {
  POINT p{work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
  // The right check runs after the left one, so it wins. Example: work 0..1000, width 1200 gives
  // x=-100; keep 10..1190 moves x to -10, then to -190.
  if (p.x + keep.left < work.left) p.x = work.left - keep.left;
  if (p.x + keep.right > work.right) p.x = work.right - keep.right;
  if (p.y + keep.bottom > work.bottom) p.y = work.bottom - keep.bottom;
  // Runs after the bottom check, so the top edge of keep wins.
  if (p.y + keep.top < work.top) p.y = work.top - keep.top;
  return p;
}
