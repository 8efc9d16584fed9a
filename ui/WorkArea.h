// Where a window goes on the desktop: the work area of its monitor, with that area's origin.
#pragma once

#include "platform/winuser.h"

// The work area of the monitor a shown window is on; the primary monitor's for a window not in view.
RECT WorkAreaOf(HWND window);

// The top-left corner of a width x height window centred in work. A window larger than work is moved
// so that keep (window coordinates: its caption and buttons) stays inside; where even keep does not fit,
// its top and right edges win, as the close button is there.
POINT PlaceInWorkArea(const RECT& work, LONG width, LONG height, const RECT& keep);
