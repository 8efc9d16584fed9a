// Icons of ours as the desktop takes them: pixbufs, and the class icon of a top-level window.
#pragma once

#include <gtk/gtk.h>

#include "platform/core/resources/icon.h"
#include "platform/core/window/window.h"

namespace glider::gtk {

// A new pixbuf of the picture (a clear 16 x 16 one for an empty picture).
GdkPixbuf* PixbufOf(const core::IconPicture& picture);
// Gives the native window every size of the window class's icons (_NET_WM_ICON, what taskbars show).
void SetClassIcon(GtkWindow* window, const core::Window& w);

}  // namespace glider::gtk
