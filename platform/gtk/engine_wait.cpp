#include "platform/gtk/engine_wait.h"

#include <deque>

namespace glider::gtk {

namespace {

int gWaitDepth = 0;
guint gReplaySource = 0;

std::deque<GdkEvent*>& Held() {
  static std::deque<GdkEvent*> held;
  return held;
}

bool IsInput(const GdkEvent* event) {
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_FOCUS_CHANGE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return true;
    default:
      return false;
  }
}

// One held event per dispatch: between two, the message loop takes what the first queued.
// An idle source also serves loops that are not ours (GTK's own menus and dialogs).
gboolean ReplayOne(gpointer) {
  if (gWaitDepth > 0 || Held().empty()) {
    gReplaySource = 0;
    return G_SOURCE_REMOVE;
  }
  GdkEvent* event = Held().front();
  Held().pop_front();
  gtk_main_do_event(event);
  gdk_event_free(event);
  if (gWaitDepth > 0 || Held().empty()) {
    gReplaySource = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void ScheduleReplay() {
  if (!gReplaySource && gWaitDepth == 0 && !Held().empty()) gReplaySource = g_idle_add(ReplayOne, nullptr);
}

// GDK hands over a pointer move that is last in its queue only when a frame flushes the queue, and
// asks for that frame only when the move is alone there. A move read with the crossing events of the
// same jump would wait for the next event (a GTK menu ignores the crossing and lights up on the move).
void FlushMoveBehind(const GdkEvent* event) {
  if (event->type != GDK_ENTER_NOTIFY && event->type != GDK_LEAVE_NOTIFY) return;
  if (GdkFrameClock* clock = event->any.window ? gdk_window_get_frame_clock(event->any.window) : nullptr)
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
}

// Input waits while a wait runs, and behind input that is already waiting, so that it
// keeps its order.
void OnGdkEvent(GdkEvent* event, gpointer) {
  FlushMoveBehind(event);
  if (IsInput(event) && (gWaitDepth > 0 || !Held().empty())) {
    Held().push_back(gdk_event_copy(event));
    ScheduleReplay();
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace

void InstallInputHold() { gdk_event_handler_set(OnGdkEvent, nullptr, nullptr); }

void RemoveInputHold() {
  // GTK's own handler, as gtk_init set it (a function of ours would outlive the library).
  gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(reinterpret_cast<void (*)()>(gtk_main_do_event)), nullptr,
                        nullptr);
  if (gReplaySource) g_source_remove(gReplaySource);
  gReplaySource = 0;
  for (GdkEvent* event : Held()) gdk_event_free(event);
  Held().clear();
}

bool WaitOnEngine(const bool& done, int deadlineMs) {
  bool timedOut = false;
  guint timer = g_timeout_add(
      static_cast<guint>(deadlineMs),
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut);
  ++gWaitDepth;
  while (!done && !timedOut) g_main_context_iteration(nullptr, TRUE);
  --gWaitDepth;
  if (!timedOut) g_source_remove(timer);
  ScheduleReplay();
  return done;
}

}  // namespace glider::gtk
