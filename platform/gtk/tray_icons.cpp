/*
 * Keeps one desktop tray item per owner window and icon id, trying a StatusNotifierItem first and
 * an XEmbed icon when that returns null.
 */
#include "platform/gtk/tray_icons.h"

#include <gtk/gtk.h>

namespace glider::gtk {

bool TrayIcons::Add(const core::TrayIcon& icon) {
  std::unique_ptr<TrayItem> item = NewStatusNotifierItem(icon);
  if (!item) item = NewXEmbedIcon(icon);
  if (!item) return false;
  // Adding an existing key replaces the item; the old one's destructor takes it off the desktop.
  items_[{icon.owner, icon.id}] = std::move(item);
  return true;
}

bool TrayIcons::Modify(const core::TrayIcon& icon) {
  auto it = items_.find({icon.owner, icon.id});
  if (it == items_.end()) return false;
  it->second->Update(icon);
  return true;
}

// An unknown key erases nothing.
void TrayIcons::Remove(HWND owner, UINT id) { items_.erase({owner, id}); }

POINT PointerPosition() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  // Without a display, seat or pointer the result stays (0, 0).
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  return POINT{x, y};
}

}  // namespace glider::gtk
