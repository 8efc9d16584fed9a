// The GTK side of one top-level window record.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "platform/core/window/window.h"

namespace glider::gtk {

struct NativeWindow {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;  // undecorated toplevel
  GtkWidget* fixed = nullptr;   // holds embedded views; our pixels are drawn beneath them
  bool mapped = false;
  bool iconified = false;
  // The desktop is moving or sizing the window for the user: report where it goes.
  bool systemLoop = false;
  int lastX = 0;
  int lastY = 0;
  // The size the window manager was told the window keeps (0 x 0: none).
  SIZE fixedSize{0, 0};
  // The pixels that are not clear, kept per pixel size, mode and key and brought up to date over each
  // presented rectangle; and the shapes last handed to the desktop, which is not asked again for the same.
  cairo_region_t* solidPixels = nullptr;
  int solidWidth = 0;
  int solidHeight = 0;
  core::LayeredMode solidMode = core::LayeredMode::Opaque;
  COLORREF solidKey = 0;
  // Which pixels were clear, one bit each: a repaint that keeps them all (a button lighting up) leaves the
  // shapes alone without touching the region.
  std::vector<bool> clearPixels;
  cairo_region_t* shownShape = nullptr;
  cairo_region_t* shownInput = nullptr;
  // A layered window's content on the X server: it is drawn from there, and the record's own copy
  // of the pixels goes once the content has been still for a while.
  cairo_surface_t* content = nullptr;
  int contentWidth = 0;
  int contentHeight = 0;
  guint releaseTimer = 0;
  // The X window as cairo draws on it outside GTK's frames (a repaint presented at once).
  cairo_surface_t* direct = nullptr;
  unsigned long directWindow = 0;
  int directScale = 1;
};

NativeWindow* NativeOf(core::Window& w);
// Where the window's visible embedded views are: GTK draws them, over our pixels.
cairo_region_t* EmbeddedViewsOf(const core::Window& w);

// Map and unmap, place, stack and decorate the native window as the record says.
void SyncNative(core::Window& w);
// Raises the mapped windows the owner owns above it, and theirs above them: the client keeps the
// owner relation itself, with no window manager or one that ignores it.
void KeepOwnedAbove(core::Window& owner);
// How much of the pixels changed since the shape was last made.
enum class PixelChange { All, Unchanged, Rect };
// Window shape from the region, input shape from the pixels that are not clear; with Rect only the pixels in
// dirty are looked at again.
void SyncShape(core::Window& w, PixelChange change = PixelChange::All, const RECT* dirty = nullptr);
// Hands a layered window's new content to the X server; the record keeps its pixels only while
// they keep changing (an animation), since the server's copy is the one drawn.
void KeepLayeredContent(core::Window& w);
// When the process is the program's own: once a layered window's content goes still, the heap pages that
// start-up freed go back to the system too. A host keeps its malloc as it runs it.
void TrimHeapWhenStill(bool trim);

}  // namespace glider::gtk
