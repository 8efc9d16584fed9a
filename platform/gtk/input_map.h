// Translation of GDK input into the values of window messages.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/winuser.h"

namespace glider::gtk {

// The virtual key of a GDK key value, 0 for keys the client has no use for.
int VirtualKeyOf(guint keyval);

// What a desktop browser does with a key its page left alone: undo on Ctrl+Z, redo on
// Ctrl+Shift+Z and Ctrl+Y. WebKit binds neither.
enum class EditingKey { None, Undo, Redo };
EditingKey EditingKeyOf(guint keyval, guint state);

// Key and button state of a pointer event as the wParam of a mouse message.
WPARAM KeysOf(guint state);
// The mouse message of a button press or release, 0 for buttons the client has no use for.
UINT ButtonMessage(guint button, bool press, bool doubleClick = false);
// Whether a press on a window of ours makes a double click. Pairs are made here rather than
// taken from GDK, which calls a third quick press a triple click and never pairs it again.
bool PressMakesDoubleClick(const void* window, const GdkEventButton& press);

// The last button press, which the desktop's move and size loops start from.
struct LastButton {
  guint button = 1;
  int rootX = 0;
  int rootY = 0;
  guint32 time = GDK_CURRENT_TIME;
};
LastButton& LastButtonEvent();

}  // namespace glider::gtk
