// Synchronous waits on WebKit (page calls, stored-data queries). A wait iterates the main
// context for WebKit's answer; input that arrives meanwhile is neither offered to a filter
// nor dispatched: it is held in arrival order and handed to GTK after the wait, one event
// per turn of the main loop, so the message loop handles what each one queued in between.
#pragma once

#include <gtk/gtk.h>

namespace glider::gtk {

// Takes over GDK's event handler (after gtk_init) so that waits can hold input, and so that a
// pointer move is handed over without waiting for another event.
void InstallInputHold();
// Gives GDK's event handler back to GTK and drops held input (the client has ended).
void RemoveInputHold();
// Runs the main context until done is set or deadlineMs passes; returns done.
bool WaitOnEngine(const bool& done, int deadlineMs);

}  // namespace glider::gtk
