// The product's driver: GTK3 windows and input on X11.
#pragma once

namespace glider::gtk {

// Opens the display and installs the driver; ends the process with a message when there
// is no display to show windows on. programName, when given, names the windows' WM_CLASS
// (instance programName, class the same capitalised), which desktop entries match with
// StartupWMClass; without it, as inside a host program, the process keeps its own name.
void Install(const char* programName = nullptr);
// After the client's last window is gone: releases the web engine and waits for its
// processes to end, and takes back from GTK what Install gave it. For a host program
// that goes on after the client; GTK itself stays initialised.
void Uninstall();

}  // namespace glider::gtk
