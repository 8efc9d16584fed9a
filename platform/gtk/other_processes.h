// Windows of other processes on the X server: our top-level windows carry their class
// for others to find, and messages others post to them arrive as client messages.
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/window/window.h"

namespace glider::gtk {

// Lets messages of other processes reach the core (once, at start).
void ListenToOtherProcesses();
void StopListeningToOtherProcesses();
// Makes a realized top-level window findable by its class.
void PublishWindow(core::Window& w);
std::vector<uint32_t> FindOtherProcessWindows(const wchar_t* cls, const wchar_t* title);
bool PostToOtherProcess(uint32_t id, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace glider::gtk
