// Layered windows: content given once with its per-pixel alpha, or painted as usual
// with a colour key that is transparent to sight and pointer.
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "platform/core/gdi/surface_dc.h"
#include "platform/core/window/driver.h"
#include "platform/core/window/window_manager.h"
#include "platform/wingdi.h"

using namespace glider::core;

namespace {

Window* Layered(HWND hwnd) {
  Window* w = WindowManager::Get().Find(hwnd);
  return w && (w->exStyle & WS_EX_LAYERED) ? w : nullptr;
}

// Fills the buffer with the source's pixels from (sx, sy); pixels outside the source stay transparent.
void CopyContent(PixelBuffer& to, const PixelView& src, int sx, int sy, unsigned constantAlpha) {
  // Whole rows of 32-bit pixels taken as they are: their bytes are already the buffer's B, G, R, A.
  const bool asTheyAre = std::endian::native == std::endian::little && constantAlpha == 255 &&
                         src.bitsPerPixel == 32 && sx >= 0 && sy >= 0 && sx + to.width <= src.width &&
                         sy + to.height <= src.height;
  for (int y = 0; y < to.height; ++y) {
    uint32_t* out = to.pixels.data() + static_cast<size_t>(y) * to.width;
    const int row = sy + y;
    if (asTheyAre) {
      std::memcpy(out, src.top + row * src.pitch + sx * 4, static_cast<size_t>(to.width) * 4);
      continue;
    }
    for (int x = 0; x < to.width; ++x) {
      const int col = sx + x;
      if (row < 0 || row >= src.height || col < 0 || col >= src.width) {
        out[x] = 0;
        continue;
      }
      const uint8_t* p = src.top + row * src.pitch + col * (src.bitsPerPixel / 8);
      uint32_t b = p[0], g = p[1], r = p[2], a = src.bitsPerPixel == 32 ? p[3] : 255;
      if (constantAlpha != 255) {
        b = (b * constantAlpha + 127) / 255;
        g = (g * constantAlpha + 127) / 255;
        r = (r * constantAlpha + 127) / 255;
        a = (a * constantAlpha + 127) / 255;
      }
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* destPoint, SIZE* size, HDC hdcSrc, POINT* srcPoint,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
  Window* w = Layered(hwnd);
  if (!w) return FALSE;
  if (size && (size->cx <= 0 || size->cy <= 0)) return FALSE;
  PixelView src;
  if (hdcSrc && !GetDCPixels(hdcSrc, &src)) return FALSE;
  if (size || destPoint) {
    UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | (size ? 0 : SWP_NOSIZE) | (destPoint ? 0 : SWP_NOMOVE);
    SetWindowPos(hwnd, nullptr, destPoint ? destPoint->x : 0, destPoint ? destPoint->y : 0,
                 size ? size->cx : 0, size ? size->cy : 0, swp);
    w = Layered(hwnd);
    if (!w) return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(WindowManager::Get().mutex);
    w->pixels.drawnElsewhere = false;  // new content is the window's own until the driver takes it
    w->finePixels.Resize(0, 0);        // unless the source has it at the window's scale
    if (w->pixels.width != w->Width() || w->pixels.height != w->Height())
      w->pixels.Resize(std::max(w->Width(), 1), std::max(w->Height(), 1));
    if (hdcSrc) {
      const unsigned constantAlpha = blend ? blend->SourceConstantAlpha : 255;
      const int sx = srcPoint ? srcPoint->x : 0, sy = srcPoint ? srcPoint->y : 0;
      CopyContent(w->pixels, src, sx, sy, constantAlpha);
      w->pixels.painted = true;
      // A scaled window takes the source's fine picture of its scale too.
      PixelView fine;
      int scale = 1;
      if (w->scale > 1 && GetDCFinePixels(hdcSrc, &fine, &scale) && scale == w->scale) {
        w->finePixels.Resize(w->pixels.width * scale, w->pixels.height * scale);
        CopyContent(w->finePixels, fine, sx * scale, sy * scale, constantAlpha);
      }
    }
    if (flags & ULW_ALPHA) {
      w->layered = LayeredMode::PerPixelAlpha;
    } else if (flags & ULW_COLORKEY) {
      w->layered = LayeredMode::ColorKey;
      w->colorKey = key & 0x00FFFFFF;
    } else {
      w->layered = LayeredMode::Opaque;
    }
  }
  GetDriver().WindowShapeChanged(*w);
  GetDriver().Present(*w, RECT{0, 0, w->Width(), w->Height()});
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE, DWORD flags) {
  Window* w = Layered(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowManager::Get().mutex);
    if (flags & LWA_COLORKEY) {
      w->layered = LayeredMode::ColorKey;
      w->colorKey = key & 0x00FFFFFF;
    } else if (w->layered == LayeredMode::ColorKey) {
      w->layered = LayeredMode::Opaque;
    }
  }
  GetDriver().WindowShapeChanged(*w);
  return TRUE;
}
