// A layered window's content stays on screen once the X server holds it and the window's own copy
// has gone, also through repaints and exposures; new content replaces it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>


#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/platform_gtk/desktop_probe.h"

namespace {

using namespace glider;

constexpr int kWidth = 60, kHeight = 40;

core::Window& Record(HWND hwnd) { return *core::WindowManager::Get().Find(hwnd); }

// The colour the X server shows at (x, y) of the window, as 0xRRGGBB; ~0u when it cannot be read.
unsigned Shown(HWND hwnd, int x, int y) {
  GdkWindow* gdk = gtk_widget_get_window(gtk::NativeOf(Record(hwnd))->window);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk, x, y, 1, 1);
  if (!pixbuf) return ~0u;
  const guchar* p = gdk_pixbuf_read_pixels(pixbuf);
  const unsigned rgb = (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  g_object_unref(pixbuf);
  return rgb;
}

// Opaque content of one colour, given as a layered window's content does.
void GiveContent(HWND hwnd, uint32_t argb) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int i = 0; i < kWidth * kHeight; ++i) static_cast<uint32_t*>(bits)[i] = argb;
  HGDIOBJ old = SelectObject(memory, bitmap);
  POINT source{0, 0};
  SIZE size{kWidth, kHeight};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(hwnd, screen, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST(LayeredWindow, KeepsShowingItsContentAfterItsOwnCopyHasGone) {
  HWND hwnd = CreateTestWindow(L"LayeredContent", DefWindowProcW, WS_EX_LAYERED, 200, 150, kWidth, kHeight);
  ASSERT_NE(hwnd, nullptr);
  GiveContent(hwnd, 0xFFC02010);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return Shown(hwnd, 30, 20) == 0xC02010; }));

  // Still content goes to the X server alone.
  ASSERT_TRUE(PumpUntil([&] { return Record(hwnd).pixels.drawnElsewhere; }));
  EXPECT_LE(Record(hwnd).pixels.pixels.size(), 1u);
  // Painting it (which shows nowhere) and exposing it again leave the content on screen.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  ShowWindow(hwnd, SW_HIDE);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return Shown(hwnd, 30, 20) == 0xC02010 && Shown(hwnd, 1, 1) == 0xC02010; }))
      << std::hex << Shown(hwnd, 30, 20);

  // New content is the window's own again until it has been still for a while.
  GiveContent(hwnd, 0xFF1030C0);
  EXPECT_FALSE(Record(hwnd).pixels.drawnElsewhere);
  EXPECT_TRUE(PumpUntil([&] { return Shown(hwnd, 30, 20) == 0x1030C0; }));
  EXPECT_TRUE(PumpUntil([&] { return Record(hwnd).pixels.drawnElsewhere; }));
  EXPECT_EQ(Shown(hwnd, 30, 20), 0x1030C0u);
  DestroyWindow(hwnd);
}

}  // namespace
