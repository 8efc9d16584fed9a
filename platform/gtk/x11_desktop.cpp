// The desktop's show-desktop request (EWMH _NET_SHOWING_DESKTOP) and its XEmbed tray. Kept apart: Xlib's
// names clash with ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstdio>

namespace glider::gtk {

// Reads the root window's _NET_SHOWING_DESKTOP value and asks the window manager to set the
// opposite one. On a display that is not X11, it returns without doing anything.
void ToggleShowingDesktop() {
  GdkDisplay* gd = gdk_display_get_default();
  if (!gd || !GDK_IS_X11_DISPLAY(gd)) return;
  Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
  ::Window root = DefaultRootWindow(dpy);
  Atom showing = XInternAtom(dpy, "_NET_SHOWING_DESKTOP", False);
  long current = 0;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, root, showing, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    // A missing property, or one of another length or format, leaves current at 0, so the request
    // asks for the desktop to be shown (1).
    if (count == 1 && format == 32) current = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = root;
  ev.xclient.message_type = showing;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = current ? 0 : 1;
  // Under EWMH, a window manager takes requests on the root through this substructure mask. The
  // flush sends the request now, because no reply follows that would push it out.
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy);
}

}  // namespace glider::gtk

namespace glider::gtk {

// An XEmbed tray owns the screen's _NET_SYSTEM_TRAY_S<n> selection.
bool HasXEmbedTray() {
  GdkDisplay* gd = gdk_display_get_default();
  if (!gd || !GDK_IS_X11_DISPLAY(gd)) return false;
  Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
  char name[40];
  std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", DefaultScreen(dpy));
  // On screen 0 the name is _NET_SYSTEM_TRAY_S0. None means that no client owns the selection, so
  // no XEmbed tray is running.
  return XGetSelectionOwner(dpy, XInternAtom(dpy, name, False)) != None;
}

}  // namespace glider::gtk
