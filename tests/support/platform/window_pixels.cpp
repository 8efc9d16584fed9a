/*
 * Reads back what a window has drawn: WindowPixel looks the handle up through the window manager
 * and returns one pixel with its top byte masked off, or 0xFFFFFFFF when the handle is unknown or
 * the point lies outside. NearestTo scans a rectangle with it, skips those outside points, and
 * keeps the best match to a COLORREF.
 */
#include "tests/support/platform/window_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/window/window_manager.h"

namespace glider::test {

uint32_t WindowPixel(HWND h, int x, int y) {
  core::Window* w = core::WindowManager::Get().Find(h);
  if (!w || x < 0 || y < 0 || x >= w->pixels.width || y >= w->pixels.height) return 0xFFFFFFFFu;
  // Row-major index; casting y to size_t makes the product size_t rather than int.
  return w->pixels.pixels[static_cast<size_t>(y) * w->pixels.width + x] & 0x00FFFFFFu;
}

int NearestTo(HWND h, const RECT& r, COLORREF colour) {
  int nearest = 255;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = WindowPixel(h, x, y);
      if (p == 0xFFFFFFFFu) continue;
      const int red = static_cast<int>(p >> 16 & 0xFF), green = static_cast<int>(p >> 8 & 0xFF),
                blue = static_cast<int>(p & 0xFF);
      // A pixel scores its worst channel difference, and the smallest score wins; COLORREF keeps
      // red lowest, so it is unpacked with GetRValue while p has red at bits 16-23.
      nearest =
          std::min(nearest, std::max({std::abs(red - GetRValue(colour)), std::abs(green - GetGValue(colour)),
                                      std::abs(blue - GetBValue(colour))}));
    }
  return nearest;
}

}  // namespace glider::test
