// The tray icons behind Shell_NotifyIconW, and the clicks drivers report on them.
#pragma once

#include "platform/windef.h"

namespace glider::core {

// A click (WM_LBUTTONUP, WM_LBUTTONDBLCLK or WM_RBUTTONUP) on an icon at a screen point, on
// the user-interface thread: posted to the owner as its callback message, with the cursor
// at that point. False when there is no such icon, it asked for no messages, or the click
// was dropped as one of a flood (PostFromOutside).
bool DeliverTrayClick(HWND owner, UINT id, UINT mouseMessage, POINT screen);
// Removes a window's icons as it is destroyed.
void DropTrayIconsOf(HWND owner);

}  // namespace glider::core
