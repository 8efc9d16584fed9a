/*
 * Converts icon pictures into GdkPixbufs and gives a window class's icons to a GTK window.
 * PixbufOf copies a picture's RGBA rows into a new pixbuf, and SetClassIcon collects one pixbuf
 * for each distinct size across the large and the small icon, then hands the list to
 * gtk_window_set_icon_list.
 */
#include "platform/gtk/window_icon.h"

#include <cstring>
#include <set>

namespace glider::gtk {

GdkPixbuf* PixbufOf(const core::IconPicture& picture) {
  // A zero or negative size gives a 16 x 16 pixbuf cleared to transparent.
  const int w = picture.width > 0 ? picture.width : 16;
  const int h = picture.height > 0 ? picture.height : 16;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  gdk_pixbuf_fill(pixbuf, 0);
  if (picture.width <= 0) return pixbuf;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // The rowstride can exceed w * 4, so rows are copied one at a time; source row y starts at y * w
  // * 4.
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * stride, &picture.rgba[static_cast<size_t>(y) * w * 4],
                static_cast<size_t>(w) * 4);
  return pixbuf;
}

void SetClassIcon(GtkWindow* window, const core::Window& w) {
  if (!w.cls) return;
  GList* list = nullptr;
  // The large and the small icon, each size once.
  std::set<std::pair<int, int>> sizes;
  for (HICON icon : {w.cls->icon, w.cls->iconSmall})
    for (const core::IconPicture* picture : core::GetIconPictures(icon))
      if (sizes.insert({picture->width, picture->height}).second)
        list = g_list_append(list, PixbufOf(*picture));
  if (!list) return;
  gtk_window_set_icon_list(window, list);
  // gtk_window_set_icon_list takes its own references, so the list and this code's references are
  // released here.
  g_list_free_full(list, g_object_unref);
}

}  // namespace glider::gtk
