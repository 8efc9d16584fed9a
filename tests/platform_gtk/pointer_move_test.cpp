// A pointer move that reaches GDK together with the crossing events of the same jump arrives as
// WM_MOUSEMOVE with nothing after it: a single move onto a menu entry or a button lights it up.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "tests/platform_gtk/desktop_probe.h"

namespace {

using namespace glider;

std::vector<POINT>& Moves() {
  static std::vector<POINT> moves;
  return moves;
}

LRESULT RecordMoves(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE) Moves().push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

GdkEvent* PointerEvent(GdkWindow* window, GdkEventType type, double x, double y) {
  GdkEvent* e = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    e->motion.window = GDK_WINDOW(g_object_ref(window));
    e->motion.time = GDK_CURRENT_TIME;
    e->motion.x = e->motion.x_root = x;
    e->motion.y = e->motion.y_root = y;
  } else {
    e->crossing.window = GDK_WINDOW(g_object_ref(window));
    e->crossing.time = GDK_CURRENT_TIME;
    e->crossing.x = e->crossing.x_root = x;
    e->crossing.y = e->crossing.y_root = y;
    e->crossing.mode = GDK_CROSSING_NORMAL;
    e->crossing.detail = GDK_NOTIFY_NONLINEAR;
  }
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
  return e;
}

TEST(PointerMove, ReadWithItsCrossingArrivesWithNothingAfterIt) {
  HWND top = CreateTestWindow(L"PointerMoveTop", RecordMoves, 0, 0, 0, 200, 100);
  ShowWindow(top, SW_SHOW);
  GtkWidget* widget = gtk::NativeOf(*core::WindowManager::Get().Find(top))->window;
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(widget) != FALSE; }));
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(window);
  // Whatever the server still has to say about the new window comes first: after the move, nothing comes.
  gdk_display_sync(display);
  PumpUntil([] { return !gtk_events_pending(); });

  // The pointer jumps onto the window: its entry and its move are in GDK's queue together.
  for (GdkEvent* e : {PointerEvent(window, GDK_ENTER_NOTIFY, 10, 10), PointerEvent(window, GDK_MOTION_NOTIFY, 60, 40)}) {
    gdk_display_put_event(display, e);
    gdk_event_free(e);
  }
  EXPECT_TRUE(PumpUntil([] {
    for (const POINT& p : Moves())
      if (p.x == 60 && p.y == 40) return true;
    return false;
  })) << "the move stayed in GDK's queue";
  DestroyWindow(top);
}

}  // namespace
