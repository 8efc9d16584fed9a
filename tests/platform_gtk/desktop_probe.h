// What the gtk driver's tests create and read on the desktop: top-level windows of a class of their
// own, and the input shape the X server holds for a window (apart from gtest: Xlib's macros clash with it).
#pragma once

#include <gdk/gdk.h>

#include <functional>

#include "platform/wingdi.h"
#include "platform/winuser.h"

// A popup window of class `className` (registered on first use) handled by `proc`.
HWND CreateTestWindow(const wchar_t* className, WNDPROC proc, DWORD exStyle, int x, int y, int width,
                      int height);

// Handles the thread's messages until done holds or 20 seconds pass; returns done().
bool PumpUntil(const std::function<bool()>& done);

// Whether the X server sends a pointer at (x, y) of the window to it.
bool InputShapeContains(GdkWindow* window, int x, int y);

// The colour the X server shows at (x, y) of the window; CLR_INVALID when it cannot be read.
COLORREF ShownPixel(GdkWindow* window, int x, int y);
// Fills a rectangle of the window on the X server, as another drawer (an embedded view) would.
void FillShown(GdkWindow* window, int x, int y, int width, int height, COLORREF colour);
// Gives every window of the display scale X pixels to each of its own, as GDK_SCALE does.
void SetWindowScale(int scale);
