// Our windows draw their own frames: the style bits they drop and keep, by their names.
#pragma once

#include "platform/winuser.h"

// Dropped by the frameless windows (the login, background and bare windows); 0x0080 has
// no name among the window styles.
inline constexpr DWORD kFramelessDropped = WS_POPUP | WS_OVERLAPPEDWINDOW | 0x0080;
// Dropped by the game and social login windows: the system's caption, sizing frame and
// maximise box.
inline constexpr DWORD kSystemFrameDropped = WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;
// Kept so that the taskbar's menu can still minimise and close them.
inline constexpr DWORD kTaskbarStyles = WS_SYSMENU | WS_MINIMIZEBOX;
// The frames a tool or dialog window would add.
inline constexpr DWORD kToolFrameExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;

// Sets the window's style (GWL_STYLE) or extended style (GWL_EXSTYLE) to its current one
// without `dropped` and with `added`.
void ChangeWindowStyle(HWND window, int which, DWORD dropped, DWORD added);
