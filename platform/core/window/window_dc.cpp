// Device contexts on window pixels and the GDI resources a window holds.
#include <algorithm>

#include "platform/core/gdi/surface_dc.h"
#include "platform/core/window/window_ops.h"

namespace glider::core {

namespace {

// The scaled pixels at the size of the pixels, started as the pixels each repeated.
void KeepFinePixels(Window& w) {
  const int s = w.scale, width = w.pixels.width, height = w.pixels.height;
  if (w.finePixels.width == width * s && w.finePixels.height == height * s) return;
  w.finePixels.Resize(width * s, height * s);
  for (int y = 0; y < height * s; ++y)
    for (int x = 0; x < width * s; ++x)
      w.finePixels.pixels[static_cast<size_t>(y) * width * s + x] =
          w.pixels.pixels[static_cast<size_t>(y / s) * width + x / s];
}

}  // namespace

HDC AcquireWindowDC(Window& w, const RECT* clip) {
  if (w.pixels.width <= 0 || w.pixels.height <= 0)
    w.pixels.Resize(std::max(w.Width(), 1), std::max(w.Height(), 1));
  HDC dc = CreateSurfaceDC(w.pixels.pixels.data(), w.pixels.width, w.pixels.height, w.pixels.width * 4, clip);
  SetSurfaceDCScale(dc, w.scale);
  // Layered content comes whole, at both scales, through UpdateLayeredWindow; pixels kept elsewhere are
  // not drawn.
  if (w.layered == LayeredMode::PerPixelAlpha) return dc;
  if (w.scale > 1 && !w.pixels.drawnElsewhere) {
    KeepFinePixels(w);
    SetSurfaceDCFine(dc, w.finePixels.pixels.data(), w.scale);
  } else if (w.finePixels.width > 0) {
    w.finePixels.Resize(0, 0);
  }
  return dc;
}

void ReleaseWindowDC(HDC dc) {
  if (dc) ReleaseSurfaceDC(dc);
}

void ReplaceRegion(Window& w, HRGN region) {
  if (w.region && w.region != region) DeleteObject(w.region);
  w.region = region;
}

void ReleaseWindowResources(Window& w) { ReplaceRegion(w, nullptr); }

}  // namespace glider::core
