// The GDI object types and the device context.
#pragma once

#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/gdi/gdi_object.h"
#include "platform/wingdi.h"

namespace glider::core::gdi {

struct Dc;

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  int width = 0;
  int height = 0;
  int bpp = 32;             // 24 or 32
  ptrdiff_t stride = 0;     // bytes between rows in memory
  bool bottomUp = false;    // memory starts with the bottom row
  uint8_t* data = nullptr;  // first row in memory
  std::unique_ptr<uint8_t[]> owned;
  Dc* selectedIn = nullptr;
  // The same picture at fineScale times the size (2x art, a scaled window's pixels): what is drawn where
  // this bitmap is drawn onto a bitmap that has a fine picture too.
  std::unique_ptr<Bitmap> fine;
  int fineScale = 1;
  // A fine picture made the first time it is wanted (SetBitmapFineArt).
  struct FineArt {
    std::function<HBITMAP()> make;
    int scale = 2;
    std::unique_ptr<Bitmap> made;
  };
  std::unique_ptr<FineArt> fineArt;

  uint8_t* Row(int y) const { return data + (bottomUp ? height - 1 - y : y) * stride; }
  uint8_t* TopRow() const { return Row(0); }
  ptrdiff_t Pitch() const { return bottomUp ? -stride : stride; }
};

// A zeroed bitmap owning its pixels; null when the size is not usable.
Bitmap* NewBitmap(int width, int height, int bpp, bool bottomUp);
// The bitmap's fine picture at that scale, made now if it has a maker for it; null when it has none.
const Bitmap* FinePictureOf(const Bitmap& b, int scale);

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  COLORREF color = 0;
  bool hollow = false;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  ~Font() override;
  LOGFONTW log{};
  PangoFontDescription* desc = nullptr;
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT box{};                 // empty when the region is empty
  std::vector<uint8_t> mask;  // box width x box height, 1 inside
};

struct DcState {
  Bitmap* bitmap = nullptr;
  Font* font = nullptr;
  Brush* brush = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  ~Dc() override;
  DcState state;
  std::vector<DcState> saved;
  std::unique_ptr<Bitmap> own;  // the default 1 x 1 bitmap, or a surface's pixels
  bool surface = false;
  int scale = 1;  // a window DC's: the scale its window is shown at
  bool hasClip = false;
  RECT clip{};
};

Dc* LookupDc(HDC hdc);
// The drawable area of a DC: its bitmap's bounds within its clip.
RECT DrawableArea(const Dc& dc);
// The same for the fine picture of the DC's bitmap (the clip scaled); empty when it has none.
RECT FineDrawableArea(const Dc& dc);
inline RECT ScaleRect(const RECT& r, int s) { return RECT{r.left * s, r.top * s, r.right * s, r.bottom * s}; }
Font* StockFont();
Brush* StockBrush(int index);

inline bool IntersectRects(RECT* out, const RECT& a, const RECT& b) {
  out->left = a.left > b.left ? a.left : b.left;
  out->top = a.top > b.top ? a.top : b.top;
  out->right = a.right < b.right ? a.right : b.right;
  out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  if (out->left >= out->right || out->top >= out->bottom) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  return true;
}

}  // namespace glider::core::gdi
