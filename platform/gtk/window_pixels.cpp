#include "platform/gtk/window_pixels.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/core/window/window_manager.h"

namespace glider::gtk {

namespace {

// The record's pixels in *area (clipped to them), to be painted at its corner: a keyed window's key pixels
// made clear in a copy of that much, the others as they are. Taken from the scaled pixels when the target
// has their scale. Null when nothing of area is left.
cairo_surface_t* PictureOf(const core::Window& w, GdkRectangle* area, int targetScale) {
  const int left = std::max(area->x, 0), top = std::max(area->y, 0);
  const int right = std::min(area->x + area->width, w.pixels.width);
  const int bottom = std::min(area->y + area->height, w.pixels.height);
  if (right <= left || bottom <= top) return nullptr;
  *area = GdkRectangle{left, top, right - left, bottom - top};
  const bool fine = targetScale > 1 && w.scale == targetScale && w.finePixels.width == w.pixels.width * w.scale &&
                    w.finePixels.height == w.pixels.height * w.scale;
  const int s = fine ? w.scale : 1;
  const core::PixelBuffer& buffer = fine ? w.finePixels : w.pixels;
  const int width = buffer.width;
  const uint32_t* pixels = buffer.pixels.data();
  cairo_surface_t* surface;
  if (w.layered != core::LayeredMode::ColorKey) {
    // Layered windows keep their per-pixel alpha; the others are opaque.
    const cairo_format_t format =
        w.layered == core::LayeredMode::Opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    auto* data = const_cast<unsigned char*>(
        reinterpret_cast<const unsigned char*>(pixels + static_cast<size_t>(top * s) * width + left * s));
    surface = cairo_image_surface_create_for_data(data, format, area->width * s, area->height * s, width * 4);
  } else {
    const ClearTest clear(w);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area->width * s, area->height * s);
    auto* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = top * s; y < bottom * s; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - top * s) * stride);
      const uint32_t* in = pixels + static_cast<size_t>(y) * width;
      for (int x = left * s; x < right * s; ++x) row[x - left * s] = clear(in[x]) ? 0 : (in[x] | 0xFF000000u);
    }
    cairo_surface_mark_dirty(surface);
  }
  if (s != 1) cairo_surface_set_device_scale(surface, s, s);
  return surface;
}

// Paints the pixels in area with what lies beyond them clear, over the clip of cr.
void PaintArea(cairo_t* cr, const core::Window& w, GdkRectangle area) {
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  double scale = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &scale, nullptr);
  cairo_surface_t* picture = PictureOf(w, &area, static_cast<int>(scale));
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

namespace {

void OnScaleChanged(GObject*, GParamSpec*, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  core::Window* w = core::WindowManager::Get().Find(n->hwnd);
  const int scale = gtk_widget_get_scale_factor(n->window);
  if (!w || w->scale == scale) return;
  w->scale = scale;
  InvalidateRect(n->hwnd, nullptr, FALSE);
}

}  // namespace

void FollowScale(NativeWindow* n, core::Window& w) {
  w.scale = gtk_widget_get_scale_factor(n->window);
  g_signal_connect(n->window, "notify::scale-factor", G_CALLBACK(OnScaleChanged), n);
}

void ForgetDrawing(NativeWindow* n) {
  if (n->direct) cairo_surface_destroy(n->direct);
  n->direct = nullptr;
  n->directWindow = 0;
}

}  // namespace glider::gtk
