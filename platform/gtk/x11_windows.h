// Top-level windows of our processes on the X server, found by the window class we
// publish on them, and window messages posted to them as client messages. Xlib only, so
// that a small command can use it without GTK; callers keep to one thread per display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace glider::x11 {

using XWindow = unsigned long;

// Publishes a window's class (UTF-8) for FindWindows.
void PublishClass(_XDisplay* display, XWindow window, const std::string& cls);
// Windows carrying a published class, front first, matching the class and the title
// (_NET_WM_NAME, UTF-8) exactly; null matches any.
std::vector<XWindow> FindWindows(_XDisplay* display, const char* cls, const char* title);
// Sends the message to the process that created the window; false when it is gone.
bool PostMessage(_XDisplay* display, XWindow window, uint32_t message, uint32_t wParam, uint32_t lParam);
// The message a posted client message carries; false for any other event.
struct PostedMessage {
  XWindow window = 0;
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
};
bool ReadPostedMessage(_XDisplay* display, const _XEvent& event, PostedMessage* out);

}  // namespace glider::x11
