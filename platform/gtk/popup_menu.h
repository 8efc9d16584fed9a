// Popup menus as GtkMenus at a screen point.
#pragma once

#include "platform/core/window/driver.h"

namespace glider::gtk {

// Shows the menu and handles the thread's messages until an entry is chosen (its id) or
// the menu is dismissed (0). User-interface thread only.
UINT ShowPopupMenu(const core::PopupMenuRequest& request);
// Moves the open menu's top-left corner to the point.
void MovePopupMenu(POINT screen);

}  // namespace glider::gtk
