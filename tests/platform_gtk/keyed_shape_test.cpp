// A colour-keyed window takes the pointer only where its pixels are not the key, and that
// follows every repaint, also after repaints that changed no pixel's clearness.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/platform_gtk/desktop_probe.h"

namespace {

using namespace glider;

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr RECT kCorner{50, 0, 100, 50};  // the top right quarter, repainted on its own

// What the corner shows: the key, or a solid colour.
COLORREF gCorner = kKey;

LRESULT KeyedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const RECT left{0, 0, 50, 100}, right{50, 0, 100, 100};
  for (auto [r, colour] :
       {std::pair{left, RGB(10, 20, 30)}, std::pair{right, kKey}, std::pair{kCorner, gCorner}}) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

bool TakesPointerAt(HWND hwnd, int x, int y) {
  core::Window* w = core::WindowManager::Get().Find(hwnd);
  gtk::NativeWindow* n = w ? gtk::NativeOf(*w) : nullptr;
  return n && gtk_widget_get_realized(n->window) &&
         InputShapeContains(gtk_widget_get_window(n->window), x, y);
}

void RepaintCorner(HWND hwnd, COLORREF colour) {
  gCorner = colour;
  InvalidateRect(hwnd, &kCorner, FALSE);
  UpdateWindow(hwnd);
}

TEST(KeyedWindow, TakesThePointerWhereItsPixelsAreNotTheKeyAfterEachRepaint) {
  HWND hwnd = CreateTestWindow(L"KeyedShape", KeyedProc, WS_EX_LAYERED, 0, 0, 100, 100);
  ASSERT_NE(hwnd, nullptr);
  SetLayeredWindowAttributes(hwnd, kKey, 0, LWA_COLORKEY);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  core::RunModalLoop(
      [&] { return TakesPointerAt(hwnd, 25, 50) || std::chrono::steady_clock::now() > deadline; });
  ASSERT_TRUE(TakesPointerAt(hwnd, 25, 50));
  EXPECT_FALSE(TakesPointerAt(hwnd, 75, 25));
  EXPECT_FALSE(TakesPointerAt(hwnd, 75, 75));

  // Key to solid, solid to another solid (nothing about the shape changes), solid to key.
  const struct {
    COLORREF corner;
    bool takesCorner;
  } steps[] = {
      {RGB(200, 0, 0), true}, {RGB(0, 200, 0), true}, {kKey, false}, {kKey, false}, {RGB(1, 2, 3), true}};
  for (const auto& step : steps) {
    RepaintCorner(hwnd, step.corner);
    EXPECT_EQ(TakesPointerAt(hwnd, 75, 25), step.takesCorner) << std::hex << step.corner;
    EXPECT_TRUE(TakesPointerAt(hwnd, 25, 50));
    EXPECT_FALSE(TakesPointerAt(hwnd, 75, 75));
  }
  DestroyWindow(hwnd);
}

}  // namespace
