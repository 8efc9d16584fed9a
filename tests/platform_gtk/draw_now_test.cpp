// A repaint of a keyed or opaque window is on the screen as soon as it is presented, without a frame of
// GTK's, and leaves the area of an embedded view to it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "platform/winuser.h"
#include "tests/platform_gtk/desktop_probe.h"

namespace {

using namespace glider;

constexpr COLORREF kKey = RGB(255, 0, 255);
COLORREF gFill = RGB(10, 20, 30);

LRESULT FillProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const RECT all{0, 0, 100, 100}, keyed{80, 80, 100, 100};
  for (auto [r, colour] : {std::pair{all, gFill}, std::pair{keyed, kKey}}) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

GdkWindow* GdkOf(HWND hwnd) {
  core::Window* w = core::WindowManager::Get().Find(hwnd);
  gtk::NativeWindow* n = w ? gtk::NativeOf(*w) : nullptr;
  return n && gtk_widget_get_realized(n->window) ? gtk_widget_get_window(n->window) : nullptr;
}

// Shows the window and runs the loop until its first frame is on the screen.
bool ShowAndWait(HWND hwnd, int x, int y, COLORREF colour) {
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  core::RunModalLoop([&] {
    return ShownPixel(GdkOf(hwnd), x, y) == colour || std::chrono::steady_clock::now() > deadline;
  });
  return ShownPixel(GdkOf(hwnd), x, y) == colour;
}

class DrawNow : public ::testing::TestWithParam<bool> {};

TEST_P(DrawNow, ARepaintIsShownWithoutAFrameAndLeavesAnEmbeddedViewAlone) {
  const bool keyed = GetParam();
  gFill = RGB(10, 20, 30);
  HWND hwnd = CreateTestWindow(keyed ? L"DrawNowKeyed" : L"DrawNowOpaque", FillProc,
                               keyed ? WS_EX_LAYERED : 0, 0, 0, 100, 100);
  ASSERT_NE(hwnd, nullptr);
  if (keyed) SetLayeredWindowAttributes(hwnd, kKey, 0, LWA_COLORKEY);
  // An embedded view's place over the top left quarter: GTK draws the view there, not us.
  HWND view = CreateWindowExW(0, keyed ? L"DrawNowKeyed" : L"DrawNowOpaque", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                              50, 50, hwnd, nullptr, nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ShowAndWait(hwnd, 75, 25, RGB(10, 20, 30)));
  const COLORREF kView = RGB(1, 100, 200);
  FillShown(GdkOf(hwnd), 0, 0, 50, 50, kView);

  // No main loop runs from here: whatever shows was drawn when the repaint was presented.
  for (COLORREF fill : {RGB(200, 0, 0), RGB(0, 200, 0)}) {
    gFill = fill;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(ShownPixel(GdkOf(hwnd), 75, 25), fill);
    EXPECT_EQ(ShownPixel(GdkOf(hwnd), 25, 75), fill);
    EXPECT_EQ(ShownPixel(GdkOf(hwnd), 25, 25), kView) << "drawn over the embedded view";
  }
  DestroyWindow(hwnd);
}

INSTANTIATE_TEST_SUITE_P(KeyedAndOpaque, DrawNow, ::testing::Bool());

// A scaled window has scale X pixels to each of its own: a repaint lands on its scaled rectangle.
TEST_P(DrawNow, AScaledRepaintLandsOnTheScaledRectangle) {
  const bool keyed = GetParam();
  SetWindowScale(2);
  gFill = RGB(10, 20, 30);
  HWND hwnd = CreateTestWindow(keyed ? L"DrawNowScaledKeyed" : L"DrawNowScaledOpaque", FillProc,
                               keyed ? WS_EX_LAYERED : 0, 0, 0, 100, 100);
  ASSERT_NE(hwnd, nullptr);
  if (keyed) SetLayeredWindowAttributes(hwnd, kKey, 0, LWA_COLORKEY);
  ASSERT_EQ(gdk_window_get_scale_factor(GdkOf(hwnd)), 2);
  ASSERT_TRUE(ShowAndWait(hwnd, 150, 50, RGB(10, 20, 30)));

  gFill = RGB(200, 0, 0);
  const RECT part{40, 10, 70, 30};
  InvalidateRect(hwnd, &part, FALSE);
  UpdateWindow(hwnd);
  // Inside the scaled rectangle (80, 20)-(140, 60), at its corners, and just outside it.
  const struct {
    int x, y;
    COLORREF shown;
  } kCases[] = {{80, 20, gFill}, {139, 59, gFill}, {110, 40, gFill}, {79, 40, RGB(10, 20, 30)},
                {140, 40, RGB(10, 20, 30)}, {110, 60, RGB(10, 20, 30)}, {45, 15, RGB(10, 20, 30)}};
  for (const auto& c : kCases) EXPECT_EQ(ShownPixel(GdkOf(hwnd), c.x, c.y), c.shown) << c.x << "," << c.y;
  DestroyWindow(hwnd);
  SetWindowScale(1);
}

}  // namespace
