#include "tests/platform_gtk/desktop_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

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
