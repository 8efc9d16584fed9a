/*
 * Tags our top-level windows with a UTF-8 class property, finds them again by walking the X window
 * tree, and carries window messages between processes as 32-bit client messages. PublishClass
 * writes the property. FindWindows and PostMessage both read it, so only tagged windows are found
 * or posted to. Every request that may hit a vanished window runs under an ErrorTrap, which
 * installs an X error handler that only records the failure. ReadPostedMessage is the receiving
 * side and decodes events built by PostMessage.
 */
#include "platform/gtk/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace glider::x11 {

namespace {

// The sender and the receiver agree only through these strings, which are interned as atoms on
// each use.
constexpr const char* kClassProperty = "_GLIDER_WINDOW_CLASS";
constexpr const char* kPostedMessage = "_GLIDER_POSTED_MESSAGE";
// Root, window manager frames, their inner frames: our windows are no deeper.
constexpr int kMaxDepth = 3;

Atom AtomOf(Display* d, const char* name) { return XInternAtom(d, name, False); }

// Windows come and go while we look at them: their errors are answers, not faults.
class ErrorTrap {
 public:
  // The first sync makes earlier requests report their errors to the previous handler. failed_ is
  // reset only after that, so an old error is not counted here.
  explicit ErrorTrap(Display* d) : display_(d) {
    XSync(display_, False);
    failed_ = false;
    previous_ = XSetErrorHandler(&Catch);
  }
  // The sync comes before the handler is restored, so errors from requests made under the trap
  // still reach Catch.
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // X errors arrive asynchronously. Without the sync, a request that failed might not have been
  // reported yet.
  bool Failed() {
    XSync(display_, False);
    return failed_;
  }

 private:
  static int Catch(Display*, XErrorEvent*) {
    failed_ = true;
    return 0;
  }
  // Static because an Xlib error handler is a plain function with no user data. All traps share
  // this one flag.
  static inline bool failed_ = false;
  Display* display_;
  XErrorHandler previous_;
};

// Asks for 1024 32-bit units, which is at most 4096 bytes, and a longer value is cut there.
// Returns false when the request fails, the property is absent, or its type is not UTF8_STRING
// with format 8.
bool ReadUtf8(Display* d, XWindow w, Atom property, std::string* out) {
  Atom utf8 = AtomOf(d, "UTF8_STRING");
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool ok = XGetWindowProperty(d, w, property, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data && type == utf8 && format == 8;
  if (ok) out->assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return ok;
}

struct Search {
  Display* display;
  Atom classProperty;
  Atom title;
  const char* cls;
  const char* wantedTitle;
  std::vector<XWindow> found;
};

// A child that carries the class property is a candidate, and its own children are not searched. A
// child without it is descended into. Starting at depth 1 on the root, the search reaches windows
// three levels below the root and no deeper.
void Visit(Search& s, XWindow parent, int depth) {
  ::Window root = 0, up = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // A failed query, such as on a window that has just gone, ends only this branch.
  if (!XQueryTree(s.display, parent, &root, &up, &children, &count)) return;
  // The list is copied so the Xlib buffer can be freed before the recursion.
  std::vector<XWindow> kids(children, children + count);
  if (children) XFree(children);
  // XQueryTree lists bottom first.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    std::string cls;
    if (!ReadUtf8(s.display, *it, s.classProperty, &cls)) {
      if (depth < kMaxDepth) Visit(s, *it, depth + 1);
      continue;
    }
    // A null class or title in the search matches any value.
    if (s.cls && cls != s.cls) continue;
    std::string title;
    if (s.wantedTitle && (!ReadUtf8(s.display, *it, s.title, &title) || title != s.wantedTitle)) continue;
    s.found.push_back(*it);
  }
}

}  // namespace

// Replaces any earlier value. The flush sends it at once, since no reply will follow.
void PublishClass(Display* d, XWindow window, const std::string& cls) {
  XChangeProperty(d, window, AtomOf(d, kClassProperty), AtomOf(d, "UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cls.data()), static_cast<int>(cls.size()));
  XFlush(d);
}

std::vector<XWindow> FindWindows(Display* d, const char* cls, const char* title) {
  Search s{d, AtomOf(d, kClassProperty), AtomOf(d, "_NET_WM_NAME"), cls, title, {}};
  ErrorTrap trap(d);
  Visit(s, DefaultRootWindow(d), 1);
  return s.found;
}

// The class check and the send both run under the trap. A window destroyed in between then shows
// up as a false result instead of reaching the previous error handler.
bool PostMessage(Display* d, XWindow window, uint32_t message, uint32_t wParam, uint32_t lParam) {
  ErrorTrap trap(d);
  // Only to a window that still carries a class of ours: a window id can be reused.
  std::string cls;
  if (!ReadUtf8(d, window, AtomOf(d, kClassProperty), &cls)) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomOf(d, kPostedMessage);
  event.xclient.format = 32;
  event.xclient.data.l[0] = message;
  event.xclient.data.l[1] = wParam;
  event.xclient.data.l[2] = lParam;
  // No event mask: the event goes to the process that created the window.
  bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
  // A send to a vanished window is reported only as an asynchronous BadWindow error. Failed()
  // syncs so that this error is seen before returning.
  return sent && !trap.Failed();
}

// The type atom is interned on every call and compared with the event's message type. Events of
// other types or formats are refused without touching out.
bool ReadPostedMessage(Display* d, const XEvent& event, PostedMessage* out) {
  if (event.type != ClientMessage || event.xclient.format != 32 ||
      event.xclient.message_type != AtomOf(d, kPostedMessage))
    return false;
  out->window = event.xclient.window;
  out->message = static_cast<uint32_t>(event.xclient.data.l[0]);
  out->wParam = static_cast<uint32_t>(event.xclient.data.l[1]);
  out->lParam = static_cast<uint32_t>(event.xclient.data.l[2]);
  return true;
}

}  // namespace glider::x11
