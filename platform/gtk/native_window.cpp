#include "platform/gtk/native_window.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/core/atl/message_loop.h"
#include "platform/core/gdi/surface_dc.h"
#include "platform/core/text/utf.h"
#include "platform/core/window/input.h"
#include "platform/core/window/window_manager.h"
#include "platform/gtk/input_map.h"
#include "platform/gtk/other_processes.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/window_icon.h"
#include "platform/gtk/window_pixels.h"

// A GtkFixed without a minimum size. GTK turns a toplevel's minimum size into the
// window manager's size hints, and the embedded views it holds would otherwise keep the
// user from making the window smaller than they are.
namespace {

GtkWidgetClass* gFixedParent = nullptr;

void FixedPreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  gFixedParent->get_preferred_width(widget, minimum, natural);
  *minimum = 0;
}

void FixedPreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  gFixedParent->get_preferred_height(widget, minimum, natural);
  *minimum = 0;
}

void FixedClassInit(gpointer klass, gpointer) {
  gFixedParent = GTK_WIDGET_CLASS(g_type_class_peek_parent(klass));
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = FixedPreferredWidth;
  widget->get_preferred_height = FixedPreferredHeight;
}

// GObject keeps a type for the life of the process, with its functions in the library
// that registered it; the library, unloaded and loaded again, registers a type of its own.
GType FixedType() {
  static GType type = [] {
    std::string name = "GliderFixed";
    for (int n = 2; g_type_from_name(name.c_str()) != 0; ++n) name = "GliderFixed" + std::to_string(n);
    GTypeQuery parent;
    g_type_query(GTK_TYPE_FIXED, &parent);
    return g_type_register_static_simple(GTK_TYPE_FIXED, g_intern_string(name.c_str()), parent.class_size,
                                         FixedClassInit, parent.instance_size, nullptr, GTypeFlags(0));
  }();
  return type;
}

}  // namespace

namespace glider::gtk {

namespace {

core::Window* RecordOf(NativeWindow* n) { return core::WindowManager::Get().Find(n->hwnd); }

// A window entirely outside the screen stays unmapped: a window manager may pull a mapped
// window back into view, and a window parked at (-2000, -2000) must never be seen.
bool OnScreen(const RECT& r) {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return false;
  GdkDisplay* display = gdk_screen_get_display(screen);
  int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
    if (r.left < g.x + g.width && r.right > g.x && r.top < g.y + g.height && r.bottom > g.y) return true;
  }
  return false;
}

// The points of a width x height grid where inside(x, y) holds, as a region of runs
// along each row, offset by (dx, dy).
template <class Inside>
cairo_region_t* RegionOfRuns(int width, int height, int dx, int dy, Inside inside) {
  // One region made from all the runs: adding them one by one costs a region copy each.
  std::vector<cairo_rectangle_int_t> runs;
  for (int y = 0; y < height; ++y) {
    int start = -1;
    for (int x = 0; x <= width; ++x) {
      const bool in = x < width && inside(x, y);
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        runs.push_back(cairo_rectangle_int_t{dx + start, dy + y, x - start, 1});
        start = -1;
      }
    }
  }
  return cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
}

// Records which pixels of r are clear; true when any differs from what was recorded.
bool RecordClearPixels(NativeWindow* n, const core::Window& w, RECT r) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, w.pixels.width);
  r.bottom = std::min<LONG>(r.bottom, w.pixels.height);
  const ClearTest clear(w);
  const size_t width = static_cast<size_t>(w.pixels.width);
  bool changed = false;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
      const bool c = clear(w.pixels.pixels[i]);
      if (n->clearPixels[i] != c) {
        n->clearPixels[i] = c;
        changed = true;
      }
    }
  }
  return changed;
}

// Records which pixels are clear, all of them afresh, and gives the others as a region: one pass over the
// pixels, since a skinned window of a million pixels is looked at whole when it is first shown.
template <class Clear>
cairo_region_t* RecordAllPixels(NativeWindow* n, const core::Window& w, Clear clear) {
  const int width = w.pixels.width, height = w.pixels.height;
  n->clearPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), false);
  std::vector<cairo_rectangle_int_t> runs;
  for (int y = 0; y < height; ++y) {
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint32_t* row = w.pixels.pixels.data() + base;
    const auto flags = n->clearPixels.begin() + static_cast<std::ptrdiff_t>(base);
    // A run of solid pixels, then a run of clear ones, whose flags are set a word at a time.
    for (int x = 0; x < width;) {
      const int solid = x;
      while (x < width && !clear(row[x])) ++x;
      if (x > solid) runs.push_back(cairo_rectangle_int_t{solid, y, x - solid, 1});
      const int cleared = x;
      while (x < width && clear(row[x])) ++x;
      std::fill(flags + cleared, flags + x, true);
    }
  }
  return cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
}

cairo_region_t* RecordAllPixels(NativeWindow* n, const core::Window& w) {
  const ClearTest test(w);
  switch (w.layered) {
    case core::LayeredMode::PerPixelAlpha:
      return RecordAllPixels(n, w, [](uint32_t p) { return (p >> 24) == 0; });
    case core::LayeredMode::ColorKey:
      return RecordAllPixels(n, w, [key = test.key](uint32_t p) { return (p & 0x00FFFFFF) == key; });
    case core::LayeredMode::Opaque:
      break;
  }
  return RecordAllPixels(n, w, [](uint32_t) { return false; });
}

// The recorded pixels that are not clear in r (clipped to the pixels).
cairo_region_t* SolidPixelsIn(const NativeWindow* n, const core::Window& w, RECT r) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, w.pixels.width);
  r.bottom = std::min<LONG>(r.bottom, w.pixels.height);
  if (r.right <= r.left || r.bottom <= r.top) return cairo_region_create();
  const size_t width = static_cast<size_t>(w.pixels.width);
  return RegionOfRuns(r.right - r.left, r.bottom - r.top, r.left, r.top, [&](int x, int y) {
    return !n->clearPixels[static_cast<size_t>(r.top + y) * width + static_cast<size_t>(r.left + x)];
  });
}

// Brings the kept solid pixels up to date; a new size, mode or key starts over. False when they stayed
// as they were.
bool UpdateSolidPixels(NativeWindow* n, const core::Window& w, PixelChange change, const RECT* dirty) {
  // Content handed over to the X server keeps the shape it was given.
  if (n->solidPixels && w.pixels.drawnElsewhere && n->content) return false;
  const bool same = n->solidPixels && n->solidWidth == w.pixels.width && n->solidHeight == w.pixels.height &&
                    n->solidMode == w.layered && n->solidKey == w.colorKey;
  if (same && change == PixelChange::Unchanged) return false;
  if (same && change == PixelChange::Rect && dirty) {
    if (!RecordClearPixels(n, w, *dirty)) return false;
    cairo_rectangle_int_t r{dirty->left, dirty->top, dirty->right - dirty->left, dirty->bottom - dirty->top};
    cairo_region_subtract_rectangle(n->solidPixels, &r);
    cairo_region_t* fresh = SolidPixelsIn(n, w, *dirty);
    cairo_region_union(n->solidPixels, fresh);
    cairo_region_destroy(fresh);
    return true;
  }
  if (n->solidPixels) cairo_region_destroy(n->solidPixels);
  n->solidPixels = RecordAllPixels(n, w);
  n->solidWidth = w.pixels.width;
  n->solidHeight = w.pixels.height;
  n->solidMode = w.layered;
  n->solidKey = w.colorKey;
  return true;
}

// The pixels that are not clear, and the embedded views in view (they draw over ours).
cairo_region_t* SolidRegion(NativeWindow* n, const core::Window& w) {
  cairo_region_t* solid = cairo_region_copy(n->solidPixels);
  cairo_region_t* views = EmbeddedViewsOf(w);
  cairo_region_union(solid, views);
  cairo_region_destroy(views);
  return solid;
}

// Keeps region as what was last handed over; false when it equals what was handed over before.
bool Changed(cairo_region_t*& shown, cairo_region_t* region) {
  if (shown == region || (shown && region && cairo_region_equal(shown, region))) return false;
  if (shown) cairo_region_destroy(shown);
  shown = region ? cairo_region_copy(region) : nullptr;
  return true;
}

cairo_region_t* RegionOfMask(HRGN hrgn) {
  RECT box{};
  std::vector<uint8_t> mask;
  if (!core::GetRegionMask(hrgn, &box, &mask)) return cairo_region_create();
  const int width = box.right - box.left;
  return RegionOfRuns(width, box.bottom - box.top, box.left, box.top,
                      [&](int x, int y) { return mask[static_cast<size_t>(y) * width + x] != 0; });
}

// Layered content the X server holds is drawn from there; the record's pixels otherwise.
gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  core::Window* w = RecordOf(n);
  if (!w) return FALSE;
  if (w->layered == core::LayeredMode::PerPixelAlpha && n->content && n->contentWidth == w->Width() &&
      n->contentHeight == w->Height()) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, n->content, 0, 0);
    cairo_paint(cr);
    return FALSE;
  }
  if (w->pixels.width > 0 && w->pixels.height > 0) PaintPixels(cr, *w);
  return FALSE;
}

POINT ScreenPoint(core::Window& w, double x, double y) {
  return POINT{w.rect.left + static_cast<LONG>(x), w.rect.top + static_cast<LONG>(y)};
}

void RememberButton(GdkEventButton* e) {
  LastButton& b = LastButtonEvent();
  b.button = e->button;
  b.rootX = static_cast<int>(e->x_root);
  b.rootY = static_cast<int>(e->y_root);
  b.time = e->time;
}

gboolean OnEvent(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* n = static_cast<NativeWindow*>(data);
  core::Window* w = RecordOf(n);
  if (!w) return FALSE;
  HWND h = n->hwnd;
  // An embedded view takes its own input (offered to the message filters on the way);
  // keys go to it while it has the focus.
  bool key = event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
  if (key ? InEmbeddedView(gtk_window_get_focus(GTK_WINDOW(n->window)))
          : InEmbeddedView(gtk_get_event_widget(event)))
    return FALSE;
  switch (event->type) {
    case GDK_MOTION_NOTIFY: {
      auto* e = reinterpret_cast<GdkEventMotion*>(event);
      core::DeliverMouse(h, WM_MOUSEMOVE, ScreenPoint(*w, e->x, e->y), KeysOf(e->state));
      return TRUE;
    }
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      auto* e = reinterpret_cast<GdkEventButton*>(event);
      const bool press = event->type == GDK_BUTTON_PRESS;
      if (press) RememberButton(e);
      if (!press && n->systemLoop) n->systemLoop = false;
      // As on Windows, the second press of a pair comes as the double click instead of a press.
      UINT msg = ButtonMessage(e->button, press, press && PressMakesDoubleClick(n, *e));
      if (msg) core::DeliverMouse(h, msg, ScreenPoint(*w, e->x, e->y), KeysOf(e->state));
      return TRUE;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      // GDK's own pairing of the presses above; ours has already been delivered.
      return TRUE;
    case GDK_SCROLL: {
      auto* e = reinterpret_cast<GdkEventScroll*>(event);
      int delta = e->direction == GDK_SCROLL_UP ? 120 : e->direction == GDK_SCROLL_DOWN ? -120 : 0;
      if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-e->delta_y * 120);
      if (delta) core::DeliverMouse(h, WM_MOUSEWHEEL, ScreenPoint(*w, e->x, e->y), KeysOf(e->state), delta);
      return TRUE;
    }
    case GDK_ENTER_NOTIFY: {
      // A pointer that arrives over our pixels, from outside or from an embedded view, is a
      // move there, as on Windows.
      auto* e = reinterpret_cast<GdkEventCrossing*>(event);
      core::DeliverMouse(h, WM_MOUSEMOVE, ScreenPoint(*w, e->x, e->y), KeysOf(e->state));
      return FALSE;
    }
    case GDK_LEAVE_NOTIFY: {
      auto* e = reinterpret_cast<GdkEventCrossing*>(event);
      if (e->detail != GDK_NOTIFY_INFERIOR) core::DeliverPointerLeft();
      return FALSE;
    }
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: {
      auto* e = reinterpret_cast<GdkEventKey*>(event);
      bool down = event->type == GDK_KEY_PRESS;
      int vk = VirtualKeyOf(e->keyval);
      HWND focus = core::WindowManager::Get().focus;
      if (!focus) focus = h;
      bool alt = e->state & GDK_MOD1_MASK;
      UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
      if (vk) core::DeliverKey(focus, msg, vk, down ? 1 : static_cast<LPARAM>(0xC0000001));
      gunichar ch = gdk_keyval_to_unicode(e->keyval);
      if (down && ch && !(e->state & GDK_CONTROL_MASK) && !alt)
        core::DeliverChar(focus, static_cast<wchar_t>(ch));
      return TRUE;
    }
    case GDK_FOCUS_CHANGE: {
      auto* e = reinterpret_cast<GdkEventFocus*>(event);
      // A window manager raises what it activates; what this window owns goes back above it.
      if (e->in) KeepOwnedAbove(*w);
      core::DeliverActivated(h, e->in != 0);
      return FALSE;
    }
    case GDK_CONFIGURE: {
      auto* e = reinterpret_cast<GdkEventConfigure*>(event);
      // The X server reports a restack as a configure too: whatever raised this window, what it owns goes
      // back above it.
      KeepOwnedAbove(*w);
      // Only moves and sizes the user makes through the desktop are reported back; our
      // own requests are already in the record.
      if (n->systemLoop && n->mapped) {
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(n->window), &x, &y);
        // A skinned window is as large as its pictures: a size a window manager imposes on it
        // only clips them, and taking it would throw its pixels and shape away.
        const bool skinned = w->layered != core::LayeredMode::Opaque;
        const int width = skinned ? w->Width() : e->width, height = skinned ? w->Height() : e->height;
        core::DeliverMoved(h, RECT{x, y, x + width, y + height});
      }
      return FALSE;
    }
    case GDK_MAP:
      KeepOwnedAbove(*w);
      // A window manager that frames the window copies only the shapes it is told of after taking it
      // (openbox): tell it again.
      if (n->shownShape) gtk_widget_shape_combine_region(n->window, n->shownShape);
      if (n->shownInput) gtk_widget_input_shape_combine_region(n->window, n->shownInput);
      return FALSE;
    case GDK_DELETE:
      core::DeliverCloseRequest(h);
      return TRUE;
    case GDK_WINDOW_STATE: {
      auto* e = reinterpret_cast<GdkEventWindowState*>(event);
      if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        bool iconic = e->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        if (iconic != n->iconified) {
          n->iconified = iconic;
          if (iconic != w->iconic) core::DeliverIconic(h, iconic);
        }
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

NativeWindow* NativeOf(core::Window& w) { return static_cast<NativeWindow*>(w.driverData); }

cairo_region_t* EmbeddedViewsOf(const core::Window& w) {
  cairo_region_t* views = cairo_region_create();
  for (core::Window* child : core::WindowManager::Get().ChildrenOf(w.handle)) {
    if (!child->visible) continue;
    cairo_rectangle_int_t r{child->rect.left, child->rect.top, child->Width(), child->Height()};
    cairo_region_union_rectangle(views, &r);
  }
  return views;
}

void CreateNative(core::Window& w) {
  auto* n = new NativeWindow();
  n->hwnd = w.handle;
  n->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gw = GTK_WINDOW(n->window);
  gtk_window_set_decorated(gw, FALSE);
  gtk_window_set_resizable(gw, TRUE);
  gtk_widget_set_app_paintable(n->window, TRUE);
  GdkScreen* screen = gtk_widget_get_screen(n->window);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(n->window, rgba);
  n->fixed = GTK_WIDGET(g_object_new(FixedType(), nullptr));
  gtk_widget_set_has_window(n->fixed, FALSE);
  gtk_container_add(GTK_CONTAINER(n->window), n->fixed);
  gtk_widget_show(n->fixed);
  gtk_widget_add_events(n->window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
                                       GDK_STRUCTURE_MASK);
  g_signal_connect(n->fixed, "draw", G_CALLBACK(OnDraw), n);
  g_signal_connect(n->window, "event", G_CALLBACK(OnEvent), n);
  gtk_window_set_title(gw, core::WideToUtf8(w.text).c_str());
  SetClassIcon(gw, w);
  gtk_window_set_default_size(gw, std::max(1, w.Width()), std::max(1, w.Height()));
  gtk_window_move(gw, w.rect.left, w.rect.top);
  // The X window exists from the start, unmapped until the window is in view.
  gtk_widget_realize(n->window);
  if (GdkWindow* gdk = gtk_widget_get_window(n->window))
    gdk_window_move_resize(gdk, w.rect.left, w.rect.top, std::max(1, w.Width()), std::max(1, w.Height()));
  w.driverData = n;
  FollowScale(n, w);
  PublishWindow(w);
}

void DestroyNative(core::Window& w) {
  NativeWindow* n = NativeOf(w);
  if (!n) return;
  w.driverData = nullptr;
  ForgetDrawing(n);
  gtk_widget_destroy(n->window);
  for (cairo_region_t* region : {n->solidPixels, n->shownShape, n->shownInput})
    if (region) cairo_region_destroy(region);
  if (n->content) cairo_surface_destroy(n->content);
  if (n->releaseTimer) g_source_remove(n->releaseTimer);
  delete n;
}

namespace {

constexpr guint kStillContentMs = 1000;
bool gTrimHeapWhenStill = false;

gboolean ReleaseStillContent(gpointer data) {
  core::WindowManager& m = core::WindowManager::Get();
  std::lock_guard<std::recursive_mutex> lock(m.mutex);
  core::Window* w = m.Find(static_cast<HWND>(data));
  NativeWindow* n = w ? NativeOf(*w) : nullptr;
  if (!n) return G_SOURCE_REMOVE;
  n->releaseTimer = 0;
  if (w->layered == core::LayeredMode::PerPixelAlpha && n->content && !w->pixels.drawnElsewhere &&
      n->contentWidth == w->pixels.width && n->contentHeight == w->pixels.height) {
    w->pixels.drawnElsewhere = true;
    w->pixels.Resize(w->pixels.width, w->pixels.height);
    w->finePixels.Resize(0, 0);
    // Decoded pictures, font set-up and the engine's start leave free pages scattered through the heap.
    if (gTrimHeapWhenStill) malloc_trim(0);
  }
  return G_SOURCE_REMOVE;
}

// The layered content as cairo paints it onto a window of the given scale: the scaled pixels when the record
// has them at that scale.
cairo_surface_t* ContentPicture(core::Window& w, int scale) {
  const core::PixelBuffer& fine = w.finePixels;
  if (scale > 1 && w.scale == scale && fine.width == w.pixels.width * scale &&
      fine.height == w.pixels.height * scale) {
    cairo_surface_t* picture =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(w.finePixels.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, fine.width, fine.height, fine.width * 4);
    cairo_surface_set_device_scale(picture, scale, scale);
    return picture;
  }
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(w.pixels.pixels.data()),
                                             CAIRO_FORMAT_ARGB32, w.pixels.width, w.pixels.height,
                                             w.pixels.width * 4);
}

}  // namespace

void KeepLayeredContent(core::Window& w) {
  NativeWindow* n = NativeOf(w);
  GdkWindow* gdk = n ? gtk_widget_get_window(n->window) : nullptr;
  // Painting a window whose content the server holds shows nowhere, as for a layered window on Windows.
  if (!gdk || w.pixels.drawnElsewhere || w.pixels.width <= 0 || w.pixels.height <= 0) return;
  if (!n->content || n->contentWidth != w.pixels.width || n->contentHeight != w.pixels.height) {
    if (n->content) cairo_surface_destroy(n->content);
    n->content =
        gdk_window_create_similar_surface(gdk, CAIRO_CONTENT_COLOR_ALPHA, w.pixels.width, w.pixels.height);
    n->contentWidth = w.pixels.width;
    n->contentHeight = w.pixels.height;
  }
  cairo_surface_t* pixels = ContentPicture(w, gdk_window_get_scale_factor(gdk));
  cairo_t* cr = cairo_create(n->content);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, pixels, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(pixels);
  if (n->releaseTimer) g_source_remove(n->releaseTimer);
  n->releaseTimer = g_timeout_add(kStillContentMs, ReleaseStillContent, n->hwnd);
}

void TrimHeapWhenStill(bool trim) { gTrimHeapWhenStill = trim; }

void KeepOwnedAbove(core::Window& owner) {
  for (core::Window* owned : core::WindowManager::Get().OwnedBy(owner.handle)) {
    NativeWindow* n = NativeOf(*owned);
    if (!n || !n->mapped) continue;
    gdk_window_raise(gtk_widget_get_window(n->window));
    KeepOwnedAbove(*owned);
  }
}

namespace {

// A skinned (layered) window asks the window manager for exactly its size: a manager that fits
// windows to the screen would otherwise squeeze it.
void KeepSkinnedSize(NativeWindow* n, const core::Window& w, int width, int height) {
  const bool skinned = w.layered != core::LayeredMode::Opaque;
  const SIZE wanted = skinned ? SIZE{width, height} : SIZE{0, 0};
  if (wanted.cx == n->fixedSize.cx && wanted.cy == n->fixedSize.cy) return;
  n->fixedSize = wanted;
  GdkGeometry g{};
  g.min_width = g.max_width = width;
  g.min_height = g.max_height = height;
  gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, skinned ? &g : nullptr,
                                skinned ? static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE)
                                        : static_cast<GdkWindowHints>(0));
}

}  // namespace

void SyncNative(core::Window& w) {
  NativeWindow* n = NativeOf(w);
  if (!n) return;
  GtkWindow* gw = GTK_WINDOW(n->window);
  gtk_window_set_keep_above(gw, (w.exStyle & WS_EX_TOPMOST) != 0);
  bool tool = (w.exStyle & WS_EX_TOOLWINDOW) && !(w.exStyle & WS_EX_APPWINDOW);
  gtk_window_set_skip_taskbar_hint(gw, tool);
  core::Window* owner = core::WindowManager::Get().Find(w.parent);
  NativeWindow* ownerNative = owner ? NativeOf(*owner) : nullptr;
  gtk_window_set_transient_for(gw, ownerNative ? GTK_WINDOW(ownerNative->window) : nullptr);

  int width = std::max(1, w.Width()), height = std::max(1, w.Height());
  KeepSkinnedSize(n, w, width, height);
  // GDK's own record of the size: GTK's answer for a window it has not shown looks the monitor and its work
  // area up on the X server, four round trips each time a window is moved or restyled.
  GdkWindow* gdk = gtk_widget_get_window(n->window);
  if (!gdk || gdk_window_get_width(gdk) != width || gdk_window_get_height(gdk) != height)
    gtk_window_resize(gw, width, height);
  gtk_window_set_default_size(gw, width, height);
  if (n->lastX != w.rect.left || n->lastY != w.rect.top || !n->mapped) {
    gtk_window_move(gw, w.rect.left, w.rect.top);
    n->lastX = w.rect.left;
    n->lastY = w.rect.top;
  }

  bool show = w.visible && OnScreen(w.rect);
  if (!n->mapped && gdk) gdk_window_move_resize(gdk, w.rect.left, w.rect.top, width, height);
  if (show && !n->mapped) {
    gtk_widget_show(n->window);
    gtk_window_move(gw, w.rect.left, w.rect.top);
    n->mapped = true;
    // The X server maps a window on top of the others, its owned windows too.
    KeepOwnedAbove(w);
  } else if (!show && n->mapped) {
    gtk_widget_hide(n->window);
    n->mapped = false;
    n->iconified = false;
  }
  if (n->mapped && w.iconic != n->iconified) {
    n->iconified = w.iconic;
    if (w.iconic)
      gtk_window_iconify(gw);
    else
      gtk_window_deiconify(gw);
  }
}

void SyncShape(core::Window& w, PixelChange change, const RECT* dirty) {
  NativeWindow* n = NativeOf(w);
  if (!n) return;
  // A keyed window with nothing painted on it yet is solid all over, which is no shape at all: its first
  // paint shapes it.
  if (change == PixelChange::All && w.layered == core::LayeredMode::ColorKey && !w.pixels.painted &&
      !w.region && (w.colorKey & 0x00FFFFFF) != 0 && !n->shownShape && !n->shownInput && !n->solidPixels)
    return;
  // The window shape is the region; without a compositor, clear pixels are cut out of
  // it too, so a shadow or a keyed frame is still drawn without a black surround.
  const bool layered = w.layered != core::LayeredMode::Opaque;
  // A repaint that left every pixel as clear or solid as it was changes no shape.
  if (layered && !UpdateSolidPixels(n, w, change, dirty) && change == PixelChange::Rect) return;
  cairo_region_t* solid = layered ? SolidRegion(n, w) : nullptr;
  cairo_region_t* shape = w.region ? RegionOfMask(w.region) : nullptr;
  if (solid && !gdk_screen_is_composited(gtk_widget_get_screen(n->window))) {
    if (shape)
      cairo_region_intersect(shape, solid);
    else
      shape = cairo_region_copy(solid);
  }
  if (Changed(n->shownShape, shape)) gtk_widget_shape_combine_region(n->window, shape);
  if (Changed(n->shownInput, solid)) gtk_widget_input_shape_combine_region(n->window, solid);
  if (shape) cairo_region_destroy(shape);
  if (solid) cairo_region_destroy(solid);
}

}  // namespace glider::gtk
