// Monitors: the one a window is on is the one holding the most of it; off every monitor the
// flags say which to take; the primary's work area is the system's work area, with its origin.
#include <gtest/gtest.h>

#include "platform/headless/headless_driver.h"
#include "platform/winuser.h"
#include "tests/platform/window_recorder.h"

using glider::core::MonitorArea;
using glider::headless::Driver;
using glider::test::WindowRecorder;

namespace {

// Left of the primary, which has a panel along its top.
const MonitorArea kLeft{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false};
const MonitorArea kPrimary{{1920, 0, 3840, 1080}, {1920, 30, 3840, 1080}, true};

LONG WorkLeftOf(HMONITOR monitor) {
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  return GetMonitorInfoW(monitor, &info) ? info.rcWork.left : -1;
}

TEST(Monitors, AWindowIsOnTheMonitorHoldingMostOfItAndOffThemTheFlagsChoose) {
  Driver().SetMonitors({kLeft, kPrimary});
  struct Case {
    RECT window;
    DWORD flags;
    LONG workLeft;  // -1: no monitor
  } cases[] = {
      {{100, 100, 900, 700}, MONITOR_DEFAULTTONULL, 0},
      {{1800, 100, 2200, 700}, MONITOR_DEFAULTTONULL, 1920},  // more of it on the primary
      {{1600, 100, 2000, 700}, MONITOR_DEFAULTTONULL, 0},
      {{-2000, -2000, -1000, -1000}, MONITOR_DEFAULTTONULL, -1},
      {{-2000, -2000, -1000, -1000}, MONITOR_DEFAULTTOPRIMARY, 1920},
      {{-2000, -2000, -1000, -1000}, MONITOR_DEFAULTTONEAREST, 0},
      {{4000, 100, 4500, 500}, MONITOR_DEFAULTTONEAREST, 1920},
  };
  WindowRecorder rec;
  for (const Case& c : cases) {
    HWND w = rec.Create(WS_POPUP, 0, nullptr, c.window);
    EXPECT_EQ(WorkLeftOf(MonitorFromWindow(w, c.flags)), c.workLeft) << c.window.left << " " << c.flags;
    DestroyWindow(w);
  }
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.left, 1920);
  EXPECT_EQ(work.top, 30);
  MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(info.rcMonitor.top, 0);
  EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
  Driver().SetWorkArea({0, 0, 1920, 1040});
}

}  // namespace
