/*
 * Connects the core's windows with those of other processes on the X server. A GDK filter
 * installed by ListenToOtherProcesses reads each X event as a possible posted message, finds the
 * top-level record whose X id it names and hands the message to the core. PublishWindow tags a
 * realized window with its class. FindOtherProcessWindows and PostToOtherProcess look up and send
 * to X windows, skipping any that GDK knows as this process's own.
 */
#include "platform/gtk/other_processes.h"

#include <gdk/gdkx.h>

#include "platform/core/text/utf.h"
#include "platform/core/window/input.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/native_window.h"
#include "platform/gtk/x11_windows.h"

namespace glider::gtk {

namespace {

// Null when there is no default display or it is not X11, which turns every function below into a
// no-op or a failure.
Display* XDisplay() {
  GdkDisplay* gd = gdk_display_get_default();
  return gd && GDK_IS_X11_DISPLAY(gd) ? GDK_DISPLAY_XDISPLAY(gd) : nullptr;
}

// 0 when the record has no native window, the widget has no GdkWindow yet, or that window is not
// an X11 one.
x11::XWindow XidOf(core::Window& w) {
  NativeWindow* n = NativeOf(w);
  GdkWindow* gdk = n ? gtk_widget_get_window(n->window) : nullptr;
  return gdk && GDK_IS_X11_WINDOW(gdk) ? GDK_WINDOW_XID(gdk) : 0;
}

// Our own windows are found through the core, not again here.
bool IsOurs(Display* display, x11::XWindow xid) {
  // GDK knows an X id only if this process created or wrapped that window, so a successful lookup
  // marks it as ours.
  return gdk_x11_window_lookup_for_display(gdk_x11_lookup_xdisplay(display), xid) != nullptr;
}

std::string Utf8OrEmpty(const wchar_t* text) { return text ? core::WideToUtf8(text) : std::string(); }

// A message another process posted to one of our windows: the core decides whether it
// is let in, and queues it; nothing is dispatched here, where any wait may be running.
GdkFilterReturn OnXEvent(GdkXEvent* xevent, GdkEvent*, gpointer) {
  Display* display = XDisplay();
  x11::PostedMessage posted;
  if (!display || !x11::ReadPostedMessage(display, *static_cast<XEvent*>(xevent), &posted))
    return GDK_FILTER_CONTINUE;
  // Child records are skipped; if two top-level records carried the same id, the last one in the
  // core's list would win.
  HWND target = nullptr;
  for (core::Window* w : core::WindowManager::Get().All())
    if (!w->IsChild() && XidOf(*w) == posted.window) target = w->handle;
  if (target) core::DeliverPostFromOtherProcess(target, posted.message, posted.wParam, posted.lParam);
  // The event was a posted message, so GDK must not handle it further, even when no window of ours
  // matched and it is dropped.
  return GDK_FILTER_REMOVE;
}

}  // namespace

void ListenToOtherProcesses() { gdk_window_add_filter(nullptr, OnXEvent, nullptr); }

void StopListeningToOtherProcesses() { gdk_window_remove_filter(nullptr, OnXEvent, nullptr); }

void PublishWindow(core::Window& w) {
  Display* display = XDisplay();
  x11::XWindow xid = XidOf(w);
  if (display && xid && w.cls) x11::PublishClass(display, xid, core::WideToUtf8(w.cls->name));
}

std::vector<uint32_t> FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title) {
  std::vector<uint32_t> ids;
  Display* display = XDisplay();
  if (!display) return ids;
  // A null class or title means any, so the null is passed on rather than the empty string
  // Utf8OrEmpty gives for it.
  const std::string c = Utf8OrEmpty(cls), t = Utf8OrEmpty(title);
  for (x11::XWindow xid : x11::FindWindows(display, cls ? c.c_str() : nullptr, title ? t.c_str() : nullptr))
    if (!IsOurs(display, xid)) ids.push_back(static_cast<uint32_t>(xid));
  return ids;
}

bool PostToOtherProcess(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam) {
  Display* display = XDisplay();
  // wParam and lParam are cut to 32 bits for the client message, so higher bits of a 64-bit value
  // are lost.
  return display && !IsOurs(display, id) &&
         x11::PostMessage(display, id, msg, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
}

}  // namespace glider::gtk
