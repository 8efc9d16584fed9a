// The input shape the X server holds for a window (apart from gtest: Xlib's macros clash with it).
#pragma once

#include <gdk/gdk.h>

// Whether the X server sends a pointer at (x, y) of the window to it.
bool InputShapeContains(GdkWindow* window, int x, int y);
