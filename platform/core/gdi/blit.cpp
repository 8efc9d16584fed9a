// BitBlt, StretchBlt, AlphaBlend, TransparentBlt, FillRect and single pixels.
// Our own loops, so that rounding and colour keys give the Windows results.
#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/gdi/blend.h"
#include "platform/core/gdi/objects.h"

namespace glider::core::gdi {
namespace {

// Only 32- and 24-bit rows are read; 24-bit pixels count as opaque.
inline Bgra ReadPixel(const uint8_t* row, int x, int bpp) {
  if (bpp == 32) {
    const uint8_t* p = row + x * 4;
    return Bgra{p[0], p[1], p[2], p[3]};
  }
  const uint8_t* p = row + x * 3;
  return Bgra{p[0], p[1], p[2], 255};
}

inline void WritePixel(uint8_t* row, int x, int bpp, Bgra v) {
  // x * bpp / 8 is the byte offset for 24 and 32 bits; alpha is stored only where a pixel has a
  // fourth byte.
  uint8_t* p = row + x * bpp / 8;
  p[0] = v.b;
  p[1] = v.g;
  p[2] = v.r;
  if (bpp == 32) p[3] = v.a;
}

// A private copy of a source that is also the destination, so that an
// overlapping copy reads the pixels as they were before it started.
std::unique_ptr<Bitmap> Snapshot(const Bitmap& b) {
  std::unique_ptr<Bitmap> copy(NewBitmap(b.width, b.height, b.bpp, b.bottomUp));
  // The whole buffer, stride times height, is copied; a failed allocation returns null and Run
  // then draws nothing.
  if (copy) std::memcpy(copy->data, b.data, static_cast<size_t>(b.stride) * b.height);
  return copy;
}

struct Transfer {
  Bitmap* dest;
  RECT drawable;  // where the destination may be drawn
  RECT to;        // destination rectangle, right and bottom exclusive
  const Bitmap* src;
  // Source rectangle in source pixels, stretched over to.
  int sx, sy, sw, sh;
};

Transfer Onto(Dc* dest, const RECT& to, const Bitmap* src, int sx, int sy, int sw, int sh) {
  return Transfer{dest->state.bitmap, DrawableArea(*dest), to, src, sx, sy, sw, sh};
}

// The transfer onto the fine picture of the destination, when it has one: from the source's fine picture
// of the same scale, or else from the source itself, each of its pixels repeated.
bool FineTransfer(const Dc& dest, const Transfer& t, Transfer* out) {
  const Bitmap& d = *dest.state.bitmap;
  if (!d.fine) return false;
  const int s = d.fineScale;
  *out = Transfer{d.fine.get(), FineDrawableArea(dest), ScaleRect(t.to, s), t.src, t.sx, t.sy, t.sw, t.sh};
  // With a fine source of that scale the source rectangle scales too; otherwise it stays, so the
  // stretch repeats each source pixel: scale 2 turns to {10,10,20,20} into {20,20,40,40}, read
  // from the same 10 by 10 source pixels.
  if (const Bitmap* art = FinePictureOf(*t.src, s)) {
    *out = Transfer{out->dest, out->drawable, out->to, art, t.sx * s, t.sy * s, t.sw * s, t.sh * s};
  }
  return true;
}

// Writes every pixel unchanged; Run recognises its type and copies 32-bit rows with memcpy instead
// of calling it per pixel.
const auto kCopy = [](Bgra s, Bgra, Bgra* out) {
  *out = s;
  return true;
};

// A copy between 32-bit pictures: whole pixels, and a row whose source row is the one before's (a stretched
// slice) is that row again.
void CopyRows32(const Transfer& t, const Bitmap& s, Bitmap& d, const RECT& area,
                const std::vector<int>& columns) {
  const int64_t h = t.to.bottom - t.to.top;
  // A row may be repeated only when every column maps into the source; otherwise the skipped
  // columns keep each row's own pixels and rows differ.
  const bool everyColumn = std::find(columns.begin(), columns.end(), -1) == columns.end();
  const size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
  int64_t lastSrcY = -1;
  const uint8_t* lastRow = nullptr;
  for (int y = area.top; y < area.bottom; ++y) {
    // Stretching 2 source rows over 4 gives h=4 and sh=2, so offsets 0..3 map to rows 0,0,1,1 and
    // destination rows 1 and 3 are copies of rows 0 and 2.
    const int64_t srcY = t.sy + (static_cast<int64_t>(y - t.to.top) * t.sh) / h;
    if (srcY < 0 || srcY >= s.height) continue;
    uint8_t* drow = d.Row(y) + static_cast<ptrdiff_t>(area.left) * 4;
    if (everyColumn && srcY == lastSrcY) {
      std::memcpy(drow, lastRow, rowBytes);
    } else {
      const uint8_t* srow = s.Row(static_cast<int>(srcY));
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0) std::memcpy(drow + i * 4, srow + static_cast<ptrdiff_t>(columns[i]) * 4, 4);
    }
    lastSrcY = srcY;
    lastRow = drow;
  }
}

// Calls op(src, dst) -> bool (write) for every destination pixel inside the
// drawable area whose nearest source pixel lies inside the source bitmap.
template <class Op>
void Run(const Transfer& t, Op op) {
  Bitmap& d = *t.dest;
  std::unique_ptr<Bitmap> copy;
  const Bitmap* s = t.src;
  if (s == &d) {
    copy = Snapshot(d);
    if (!copy) return;
    s = copy.get();
  }
  RECT area;
  // Clipping to the drawable area does not shift the mapping, which is still measured from to.
  if (!IntersectRects(&area, t.to, t.drawable)) return;
  const int64_t w = t.to.right - t.to.left, h = t.to.bottom - t.to.top;
  // Source column of every destination column, -1 outside the source.
  std::vector<int> columns(static_cast<size_t>(area.right - area.left));
  for (int x = area.left; x < area.right; ++x) {
    // The nearest source column is offset*sw/w truncated, in 64 bits so large sizes cannot
    // overflow: w=3 and sw=2 map offsets 0,1,2 to 0,0,1.
    const int64_t srcX = t.sx + (static_cast<int64_t>(x - t.to.left) * t.sw) / w;
    columns[static_cast<size_t>(x - area.left)] = srcX < 0 || srcX >= s->width ? -1 : static_cast<int>(srcX);
  }
  // Only the plain copy takes the row path, and only between 32-bit bitmaps; blends and colour
  // keys go pixel by pixel.
  if constexpr (std::is_same_v<Op, std::remove_const_t<decltype(kCopy)>>) {
    if (s->bpp == 32 && d.bpp == 32) {
      CopyRows32(t, *s, d, area, columns);
      return;
    }
  }
  for (int y = area.top; y < area.bottom; ++y) {
    const int64_t srcY = t.sy + (static_cast<int64_t>(y - t.to.top) * t.sh) / h;
    if (srcY < 0 || srcY >= s->height) continue;
    const uint8_t* srow = s->Row(static_cast<int>(srcY));
    uint8_t* drow = d.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const int srcX = columns[static_cast<size_t>(x - area.left)];
      if (srcX < 0) continue;
      Bgra out;
      if (op(ReadPixel(srow, srcX, s->bpp), ReadPixel(drow, x, d.bpp), &out)) WritePixel(drow, x, d.bpp, out);
    }
  }
}

// Runs the transfer, and again onto the destination's fine picture.
template <class Op>
void RunAll(const Dc& dest, const Transfer& t, Op op) {
  Run(t, op);
  Transfer fine;
  // The fine transfer is built from the same coarse one, so both pictures get the same drawing at
  // their own scale.
  if (FineTransfer(dest, t, &fine)) Run(fine, op);
}

void FillArea(Bitmap& b, const RECT& area, Bgra color) {
  for (int y = area.top; y < area.bottom; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = area.left; x < area.right; ++x) WritePixel(row, x, b.bpp, color);
  }
}

// Fills rect (in the DC's pixels) on its bitmap and on the bitmap's fine picture.
void FillAll(const Dc& dc, const RECT& rect, Bgra color) {
  RECT area;
  // Only the part of rect inside the drawable area is filled; on the fine picture, the scaled rect
  // against the fine drawable area.
  if (IntersectRects(&area, rect, DrawableArea(dc))) FillArea(*dc.state.bitmap, area, color);
  const Bitmap& b = *dc.state.bitmap;
  if (b.fine && IntersectRects(&area, ScaleRect(rect, b.fineScale), FineDrawableArea(dc)))
    FillArea(*b.fine, area, color);
}

bool SourceInside(const Bitmap& s, int x, int y, int w, int h) {
  // The sums are 64-bit so an x or y near the int limit cannot wrap around and pass.
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t{x} + w <= s.width && int64_t{y} + h <= s.height;
}

// Whole rows of a 32-bit copy at natural size.
bool FastCopy(Dc* dest, int x, int y, int w, int h, const Bitmap& s, int sx, int sy) {
  Bitmap& d = *dest->state.bitmap;
  // false means the fast path does not apply; true means the copy is done, also when clipping
  // leaves nothing to copy.
  if (&s == &d || s.bpp != 32 || d.bpp != 32) return false;
  RECT area;
  if (!IntersectRects(&area, RECT{x, y, x + w, y + h}, DrawableArea(*dest))) return true;
  RECT srcArea{sx + area.left - x, sy + area.top - y, sx + area.right - x, sy + area.bottom - y};
  RECT inside;
  // The clipped destination is mapped back to the source and clipped to its bounds: x=5, sx=0,
  // w=10 over an 8-pixel-wide source copies source columns 0..7 to 5..12.
  if (!IntersectRects(&inside, srcArea, RECT{0, 0, s.width, s.height})) return true;
  const int dx = x - sx, dy = y - sy;
  for (int row = inside.top; row < inside.bottom; ++row)
    std::memcpy(d.Row(row + dy) + (inside.left + dx) * 4, s.Row(row) + inside.left * 4,
                static_cast<size_t>(inside.right - inside.left) * 4);
  return true;
}

}  // namespace
}  // namespace glider::core::gdi

using namespace glider::core::gdi;

BOOL StretchBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh,
                DWORD rop) {
  Dc* dest = LookupDc(hdcDest);
  Dc* src = LookupDc(hdcSrc);
  // Only SRCCOPY is supported, and negative sizes (mirroring on Windows) are refused; an empty
  // rectangle succeeds without drawing.
  if (dest == nullptr || src == nullptr || rop != SRCCOPY || w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  RunAll(*dest, Onto(dest, RECT{x, y, x + w, y + h}, src->state.bitmap, sx, sy, sw, sh), kCopy);
  return TRUE;
}

BOOL BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, DWORD rop) {
  Dc* dest = LookupDc(hdcDest);
  Dc* src = LookupDc(hdcSrc);
  if (dest == nullptr || src == nullptr || rop != SRCCOPY) return FALSE;
  if (w <= 0 || h <= 0) return TRUE;
  // FastCopy touches only the coarse bitmap, so the fine picture gets its own transfer; the other
  // cases stretch 1:1 through StretchBlt.
  if (FastCopy(dest, x, y, w, h, *src->state.bitmap, sx, sy)) {
    Transfer fine;
    if (FineTransfer(*dest, Onto(dest, RECT{x, y, x + w, y + h}, src->state.bitmap, sx, sy, w, h), &fine))
      Run(fine, kCopy);
    return TRUE;
  }
  return StretchBlt(hdcDest, x, y, w, h, hdcSrc, sx, sy, w, h, rop);
}

BOOL AlphaBlend(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  Dc* dest = LookupDc(hdcDest);
  Dc* src = LookupDc(hdcSrc);
  if (dest == nullptr || src == nullptr || blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0)
    return FALSE;
  // The source rectangle must lie wholly inside the source bitmap, unlike StretchBlt, which draws
  // just the covered part.
  if (w < 0 || h < 0 || !SourceInside(*src->state.bitmap, sx, sy, sw, sh)) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  const unsigned alpha = blend.SourceConstantAlpha;
  const Transfer t = Onto(dest, RECT{x, y, x + w, y + h}, src->state.bitmap, sx, sy, sw, sh);
  // AC_SRC_ALPHA chooses BlendPerPixel, which gets the source pixel with its own alpha together
  // with the constant; otherwise BlendConstant.
  if (blend.AlphaFormat & AC_SRC_ALPHA) {
    RunAll(*dest, t, [alpha](Bgra s, Bgra d, Bgra* out) {
      *out = BlendPerPixel(s, d, alpha);
      return true;
    });
  } else {
    RunAll(*dest, t, [alpha](Bgra s, Bgra d, Bgra* out) {
      *out = BlendConstant(s, d, alpha);
      return true;
    });
  }
  return TRUE;
}

BOOL TransparentBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh,
                    UINT transparent) {
  Dc* dest = LookupDc(hdcDest);
  Dc* src = LookupDc(hdcSrc);
  // Unlike StretchBlt, empty sizes are refused here instead of succeeding.
  if (dest == nullptr || src == nullptr || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
  if (!SourceInside(*src->state.bitmap, sx, sy, sw, sh)) return FALSE;
  const Bgra key{GetBValue(transparent), GetGValue(transparent), GetRValue(transparent), 0};
  RunAll(*dest, Onto(dest, RECT{x, y, x + w, y + h}, src->state.bitmap, sx, sy, sw, sh),
         [key](Bgra s, Bgra, Bgra* out) {
           // The key compares red, green and blue only; matching pixels leave the destination as
           // it was.
           if (s.b == key.b && s.g == key.g && s.r == key.r) return false;
           *out = s;
           return true;
         });
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
  Dc* dc = LookupDc(hdc);
  auto* brush = LookupAs<Brush>(handle, Kind::Brush);
  if (dc == nullptr || rect == nullptr || brush == nullptr) return 0;
  // A hollow brush succeeds without drawing.
  if (brush->hollow) return 1;
  // Filled pixels are opaque (alpha 255) on 32-bit bitmaps, on the bitmap and on its fine picture
  // alike.
  FillAll(*dc, *rect, Bgra{GetBValue(brush->color), GetGValue(brush->color), GetRValue(brush->color), 255});
  return 1;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  const RECT area = DrawableArea(*dc);
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return CLR_INVALID;
  // Only the coarse bitmap is read.
  const Bgra p = ReadPixel(dc->state.bitmap->Row(y), x, dc->state.bitmap->bpp);
  return RGB(p.r, p.g, p.b);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  const RECT area = DrawableArea(*dc);
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return CLR_INVALID;
  // The pixel is also set on the fine picture, where it covers a block of scale by scale pixels;
  // the returned colour has its top byte cleared.
  FillAll(*dc, RECT{x, y, x + 1, y + 1}, Bgra{GetBValue(color), GetGValue(color), GetRValue(color), 255});
  return color & 0x00FFFFFF;
}
