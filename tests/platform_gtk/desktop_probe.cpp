#include "tests/platform_gtk/desktop_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <chrono>

#include "platform/core/window/message_queue.h"

bool InputShapeContains(GdkWindow* window, int x, int y) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  XSync(display, False);
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display, GDK_WINDOW_XID(window), ShapeInput, &count, &ordering);
  bool inside = false;
  for (int i = 0; i < count; ++i)
    inside = inside || (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
                        y < rects[i].y + rects[i].height);
  if (rects) XFree(rects);
  return inside;
}

COLORREF ShownPixel(GdkWindow* window, int x, int y) {
  GdkDisplay* gdk = gdk_window_get_display(window);
  gdk_x11_display_error_trap_push(gdk);
  XImage* image = XGetImage(GDK_DISPLAY_XDISPLAY(gdk), GDK_WINDOW_XID(window), x, y, 1, 1, AllPlanes, ZPixmap);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  if (!image) return CLR_INVALID;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void FillShown(GdkWindow* window, int x, int y, int width, int height, COLORREF colour) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  GC gc = XCreateGC(display, GDK_WINDOW_XID(window), 0, nullptr);
  XSetForeground(display, gc, 0xFF000000ul | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
  XFillRectangle(display, GDK_WINDOW_XID(window), gc, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  XFreeGC(display, gc);
  XSync(display, False);
}

HWND CreateTestWindow(const wchar_t* className, WNDPROC proc, DWORD exStyle, int x, int y, int width,
                      int height) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
  return CreateWindowExW(exStyle, className, className, WS_POPUP, x, y, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

void SetWindowScale(int scale) { gdk_x11_display_set_window_scale(gdk_display_get_default(), scale); }

bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  glider::core::RunModalLoop([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}
