// What drivers report about native input and native window changes.
#pragma once

#include "platform/winuser.h"

namespace glider::core {

// A pointer event over a top-level window at a screen point. The core picks the child
// under the point (or the capture window), tracks hover and leave, and posts the message.
void DeliverMouse(HWND topLevel, UINT message, POINT screen, WPARAM keys, int wheelDelta = 0);
// The pointer left every window of ours.
void DeliverPointerLeft();
void DeliverKey(HWND target, UINT message, int virtualKey, LPARAM lParam);
// A character typed (WM_CHAR), after its WM_KEYDOWN.
void DeliverChar(HWND target, wchar_t ch);
// The desktop moved or resized a native window (user drag, window manager).
void DeliverMoved(HWND hwnd, const RECT& screenRect);
// The desktop activated or deactivated a native window.
void DeliverActivated(HWND hwnd, bool active);
// The desktop asked to close a window (its close command, Alt+F4).
void DeliverCloseRequest(HWND hwnd);
// The desktop minimised or restored a window (taskbar).
void DeliverIconic(HWND hwnd, bool iconic);

// Another process posted a message to a top-level window of ours: queued when the window
// allows it from other processes, dropped otherwise. Called on any thread.
void DeliverPostFromOtherProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message that came from outside the process (another process, the tray host) to
// a top-level window of ours. A flood must not starve the window's thread: the message is
// dropped while the same one still waits, and beyond a few a second. False when dropped
// or the window is gone.
bool PostFromOutside(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT cursor);

// A keyboard message is being handled (taken from a queue, or offered to the message
// filters on its way to an embedded view): GetKeyState answers as of it from now on.
void NoteKeyTaken(const MSG& msg);

// System cursor id of an HCURSOR from LoadCursorW, 0 for none.
int SystemCursorId(HCURSOR cursor);

}  // namespace glider::core
