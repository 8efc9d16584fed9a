/*
 * Translates GDK key values, modifier states and button events into the virtual keys, wParam flags
 * and mouse messages of Windows-style window messages. It also keeps two pieces of process-wide
 * state: the last button press, and the history that pairs presses into double clicks.
 */
#include "platform/gtk/input_map.h"

#include <gdk/gdkkeysyms.h>

#include "platform/core/window/double_click.h"
#include "platform/winuser.h"

namespace glider::gtk {

int VirtualKeyOf(guint keyval) {
  // Letters are compared in upper case, so 'a' and 'A' both give 'A'. Digits use the raw keyval,
  // so Shift+1 (exclam) falls through to 0.
  guint upper = gdk_keyval_to_upper(keyval);
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return static_cast<int>('A' + (upper - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
  // F1 to F12 map to 0x70 to 0x7B; for example, F5 gives 0x74. F13 and above return 0.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 0x70 + static_cast<int>(keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_Tab:
    // ISO_Left_Tab is what GDK reports for Shift+Tab, so it still counts as Tab.
    case GDK_KEY_ISO_Left_Tab:
      return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return VK_RETURN;
    case GDK_KEY_BackSpace:
      return VK_BACK;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return VK_DELETE;
    case GDK_KEY_Escape:
      return VK_ESCAPE;
    case GDK_KEY_space:
      return VK_SPACE;
    case GDK_KEY_Left:
      return VK_LEFT;
    case GDK_KEY_Right:
      return VK_RIGHT;
    case GDK_KEY_Up:
      return VK_UP;
    case GDK_KEY_Down:
      return VK_DOWN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
      return VK_MENU;
    default:
      return 0;
  }
}

EditingKey EditingKeyOf(guint keyval, guint state) {
  constexpr guint kModifiers =
      GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK;
  // Lock states such as Caps Lock and Num Lock are masked off so they never block a match. The
  // rest must match exactly, so Ctrl+Alt+Z gives None.
  const guint held = state & kModifiers;
  // Lowered so that Ctrl+Shift+Z, which arrives as keyval Z, still matches z.
  const guint key = gdk_keyval_to_lower(keyval);
  if (key == GDK_KEY_z && held == GDK_CONTROL_MASK) return EditingKey::Undo;
  if (key == GDK_KEY_z && held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return EditingKey::Redo;
  if (key == GDK_KEY_y && held == GDK_CONTROL_MASK) return EditingKey::Redo;
  return EditingKey::None;
}

LastButton& LastButtonEvent() {
  // A single record shared by every window in the process.
  static LastButton last;
  return last;
}

WPARAM KeysOf(guint state) {
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  // GDK numbers the right button 3 and the middle button 2.
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  return keys;
}

UINT ButtonMessage(guint button, bool press, bool doubleClick) {
  switch (button) {
    case 1:
      // A double click replaces the press message rather than following it.
      return doubleClick ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 3:
      return doubleClick ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 2:
      return doubleClick ? WM_MBUTTONDBLCLK : press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
      return 0;
  }
}

bool PressMakesDoubleClick(const void* window, const GdkEventButton& press) {
  static core::DoubleClicks pairs;
  // Fallbacks that the desktop's GTK settings overwrite.
  gint time = 400, distance = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, "gtk-double-click-distance",
               &distance, nullptr);
  // Root coordinates, so the distance is measured on screen and not within the window.
  const core::ButtonPress p{window, press.button, press.time, static_cast<int>(press.x_root),
                            static_cast<int>(press.y_root)};
  return pairs.Pairs(p, static_cast<uint32_t>(time), distance);
}

}  // namespace glider::gtk
