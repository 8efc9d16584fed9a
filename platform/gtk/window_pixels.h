// A top-level window's own pixels on its native window: in GTK's frames, and drawn at once.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "platform/core/window/window.h"
#include "platform/gtk/native_window.h"

namespace glider::gtk {

// Whether a pixel of a window in the given mode is clear (shows what lies beneath).
struct ClearTest {
  explicit ClearTest(const core::Window& w)
      : mode(w.layered),
        key((uint32_t{GetRValue(w.colorKey)} << 16) | (uint32_t{GetGValue(w.colorKey)} << 8) |
            GetBValue(w.colorKey)) {}
  bool operator()(uint32_t p) const {
    if (mode == core::LayeredMode::Opaque) return false;
    if (mode == core::LayeredMode::PerPixelAlpha) return (p >> 24) == 0;
    return (p & 0x00FFFFFF) == key;
  }
  core::LayeredMode mode;
  uint32_t key;
};

// Paints the record's pixels over the clip of cr, a keyed window's key pixels clear.
void PaintPixels(cairo_t* cr, const core::Window& w);
// Draws the pixels in r onto the mapped window at once, as a repaint draws on a window on Windows, beside
// the embedded views; false when the window must wait for GTK's next frame (layered, unmapped).
bool DrawNow(NativeWindow* n, const core::Window& w, const RECT& r);
// Keeps the record's scale that of the native window (GDK_SCALE, a monitor of another scale): a window
// drawn at a new scale is painted again.
void FollowScale(NativeWindow* n, core::Window& w);
// Lets go of what DrawNow keeps for the window; before the native window goes.
void ForgetDrawing(NativeWindow* n);

}  // namespace glider::gtk
