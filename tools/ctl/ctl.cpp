// glider-ctl: reaches the running client from another process, as an installer or the
// package's removal script does.
//
//   glider-ctl confirm-exit   asks the player whether to quit the client (program and
//                             shared-library build alike)
//
// Exit status: 0 a client was asked, 1 no client runs on this display, 2 bad usage.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "app/Messages.h"
#include "platform/gtk/x11_windows.h"

namespace {

// The client's window classes: the program's and the shared-library build's.
constexpr const char* kClientClasses[] = {"VemoGlider", "Glider"};

int Usage(FILE* out) {
  std::fputs("usage: glider-ctl confirm-exit\n", out);
  return out == stdout ? 0 : 2;
}

// Every window of the client's classes gets the message; only the login window takes it,
// the others drop it. Returns whether any window was reached.
bool ConfirmExit(Display* display) {
  bool reached = false;
  for (const char* cls : kClientClasses)
    for (glider::x11::XWindow w : glider::x11::FindWindows(display, cls, nullptr))
      reached = glider::x11::PostMessage(display, w, WM_CONFIRM_EXIT, 0, 0) || reached;
  return reached;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout);
  if (argc != 2 || std::strcmp(argv[1], "confirm-exit") != 0) return Usage(stderr);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("glider-ctl: no X display, so no client to reach\n", stderr);
    return 1;
  }
  const bool reached = ConfirmExit(display);
  XCloseDisplay(display);
  if (!reached) std::fputs("glider-ctl: no client is running\n", stderr);
  return reached ? 0 : 1;
}
