// Ending worker threads safely (no Windows counterpart: there, a thread that TerminateThread
// ends is gone; here it runs on until its function returns, so it must still be joined).
#pragma once

#include "platform/windef.h"

namespace glider::core {

// Waits without limit until the thread's function has returned, also after TerminateThread
// signalled its handle; false for a handle that is not a thread.
bool WaitForThreadEnd(HANDLE thread);

// Sets whether other threads' requests to this thread (a message box, a window shown or a
// message sent) are answered at once as dismissed instead of waiting for this thread, and
// returns the previous setting. A thread joining workers that may ask it for something
// refuses while it waits. Does nothing (false) once the thread's queue is gone, as in
// static destructors at the program's end.
bool RefuseCallsToThisThread(bool refuse);

}  // namespace glider::core
