#include "platform/gtk/window_pixels.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace glider::gtk {

namespace {

// The record's pixels in *area (clipped to them), to be painted at its corner: a keyed window's key pixels
// made clear in a copy of that much, the others as they are. Null when nothing of area is left.
cairo_surface_t* PictureOf(const core::Window& w, GdkRectangle* area) {
  const int width = w.pixels.width, height = w.pixels.height;
  const int left = std::max(area->x, 0), top = std::max(area->y, 0);
  const int right = std::min(area->x + area->width, width), bottom = std::min(area->y + area->height, height);
  if (right <= left || bottom <= top) return nullptr;
  *area = GdkRectangle{left, top, right - left, bottom - top};
  const uint32_t* pixels = w.pixels.pixels.data();
  if (w.layered != core::LayeredMode::ColorKey) {
    // Layered windows keep their per-pixel alpha; the others are opaque.
    const cairo_format_t format =
        w.layered == core::LayeredMode::Opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    auto* data = const_cast<unsigned char*>(
        reinterpret_cast<const unsigned char*>(pixels + static_cast<size_t>(top) * width + left));
    return cairo_image_surface_create_for_data(data, format, area->width, area->height, width * 4);
  }
  const ClearTest clear(w);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area->width, area->height);
  auto* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - top) * stride);
    const uint32_t* in = pixels + static_cast<size_t>(y) * width;
    for (int x = left; x < right; ++x) row[x - left] = clear(in[x]) ? 0 : (in[x] | 0xFF000000u);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Paints the pixels in area with what lies beyond them clear, over the clip of cr.
void PaintArea(cairo_t* cr, const core::Window& w, GdkRectangle area) {
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_surface_t* picture = PictureOf(w, &area);
  if (!picture) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    return;
  }
  cairo_set_source_surface(cr, picture, area.x, area.y);
  // A scaled window shows each pixel as a whole square of device pixels: no blur, no seams at a repaint's edge.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(picture);
}

}  // namespace

void PaintPixels(cairo_t* cr, const core::Window& w) {
  GdkRectangle clip{0, 0, w.pixels.width, w.pixels.height};
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
  // A shaped window's clip has a rectangle for each run of its rows, and cairo would upload the picture
  // once for each: the clip's extents hold nothing but pixels outside the shape or ours.
  cairo_save(cr);
  cairo_reset_clip(cr);
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr);
  PaintArea(cr, w, clip);
  cairo_restore(cr);
}

bool DrawNow(NativeWindow* n, const core::Window& w, const RECT& r) {
  if (w.layered == core::LayeredMode::PerPixelAlpha || !n->mapped || n->iconified) return false;
  if (r.right <= r.left || r.bottom <= r.top) return true;
  GdkWindow* gdk = gtk_widget_get_window(n->window);
  if (!gdk || !GDK_IS_X11_WINDOW(gdk) || !gdk_window_is_viewable(gdk)) return false;
  const ::Window xid = GDK_WINDOW_XID(gdk);
  // The X window has scale device pixels to each of ours, as GTK's frames do.
  const int scale = gdk_window_get_scale_factor(gdk);
  const int width = gdk_window_get_width(gdk) * scale, height = gdk_window_get_height(gdk) * scale;
  if (n->direct && (n->directWindow != xid || n->directScale != scale)) ForgetDrawing(n);
  if (!n->direct) {
    n->direct = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(gdk), xid,
                                          GDK_VISUAL_XVISUAL(gdk_window_get_visual(gdk)), width, height);
    cairo_surface_set_device_scale(n->direct, scale, scale);
    n->directWindow = xid;
    n->directScale = scale;
  } else {
    cairo_xlib_surface_set_size(n->direct, width, height);
  }
  // GTK draws the embedded views into the same window: they keep their pixels.
  cairo_rectangle_int_t dirty{r.left, r.top, r.right - r.left, r.bottom - r.top};
  cairo_region_t* area = cairo_region_create_rectangle(&dirty);
  cairo_region_t* views = EmbeddedViewsOf(w);
  cairo_region_subtract(area, views);
  cairo_region_destroy(views);
  if (!cairo_region_is_empty(area)) {
    cairo_t* cr = cairo_create(n->direct);
    gdk_cairo_region(cr, area);
    cairo_clip(cr);
    PaintArea(cr, w, GdkRectangle{dirty.x, dirty.y, dirty.width, dirty.height});
    cairo_destroy(cr);
    cairo_surface_flush(n->direct);
  }
  cairo_region_destroy(area);
  return true;
}

void ForgetDrawing(NativeWindow* n) {
  if (n->direct) cairo_surface_destroy(n->direct);
  n->direct = nullptr;
  n->directWindow = 0;
}

}  // namespace glider::gtk
