// Device contexts, selection, saved states and the stock objects.
#include <algorithm>
#include <cstring>

#include "platform/core/gdi/objects.h"
#include "platform/core/gdi/surface_dc.h"
#include "platform/fine_pictures.h"

namespace glider::core::gdi {
namespace {

// Created once on first call as a 1 x 1, 32-bit bitmap. It is flagged stock, so Retain, Release
// and Delete never count or free it, and registered, so its handle passes Lookup. Every new DC
// starts with it selected, and CreateCompatibleBitmap returns it for a zero size.
Bitmap* StockBitmap() {
  static Bitmap* bitmap = [] {
    Bitmap* b = NewBitmap(1, 1, 32, false);
    b->stock = true;
    Register(b);
    return b;
  }();
  return bitmap;
}

// Adds one reference from a DC state. A non-stock bitmap also records the DC holding it, which
// SelectObject checks before letting another DC select it. Null slots are skipped.
void Use(Object* object, Dc* dc) {
  if (object == nullptr) return;
  if (object->kind == Kind::Bitmap && !object->stock) static_cast<Bitmap*>(object)->selectedIn = dc;
  Retain(object);
}

// Drops one reference. A bitmap whose count is 1 is about to lose its last reference, so its
// selectedIn is cleared first and another DC may then select it. The Release that follows frees
// the object if DeleteObject was called while it was selected.
void Unuse(Object* object) {
  if (object == nullptr || object->stock) return;
  if (object->kind == Kind::Bitmap && object->uses == 1) static_cast<Bitmap*>(object)->selectedIn = nullptr;
  gdi::Release(object);
}

// Only the three object slots are counted; colors and modes are plain values.
void UseState(const DcState& s, Dc* dc) {
  Use(s.bitmap, dc);
  Use(s.font, dc);
  Use(s.brush, dc);
}

void UnuseState(const DcState& s) {
  Unuse(s.bitmap);
  Unuse(s.font);
  Unuse(s.brush);
}

// Every slot starts with a stock object, so no state pointer is ever null and DrawableArea can
// read the bitmap unchecked. Stock objects are not counted, so a fresh state holds no references.
Dc* NewDc() {
  auto* dc = new Dc();
  dc->state.bitmap = StockBitmap();
  dc->state.font = StockFont();
  dc->state.brush = StockBrush(WHITE_BRUSH);
  Register(dc);
  return dc;
}

}  // namespace

// Saved states and the current one each hold their own references, so both must be released; an
// object deleted while selected here is freed by these releases once no DC uses it.
Dc::~Dc() {
  for (const DcState& s : saved) UnuseState(s);
  UnuseState(state);
}

// Rows are padded to a multiple of 4 bytes: width 3 at 24 bpp gives (72 + 31) / 32 = 3 words, a
// stride of 12 bytes for 9 bytes of pixels. The product is taken in size_t so a large width cannot
// overflow int.
Bitmap* NewBitmap(int width, int height, int bpp, bool bottomUp) {
  if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32)) return nullptr;
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  // Totals over 1 GiB are refused rather than allocated.
  if (stride * static_cast<size_t>(height) > (size_t{1} << 30)) return nullptr;
  auto* b = new Bitmap();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->stride = static_cast<ptrdiff_t>(stride);
  b->bottomUp = bottomUp;
  // The trailing () zeroes the pixels. The bitmap is returned unregistered; callers register it.
  b->owned.reset(new uint8_t[stride * height]());
  b->data = b->owned.get();
  return b;
}

Dc* LookupDc(HDC hdc) { return LookupAs<Dc>(hdc, Kind::Dc); }

// A clip that misses the bitmap gives the empty rect {0, 0, 0, 0} from IntersectRects.
RECT DrawableArea(const Dc& dc) {
  RECT area{0, 0, dc.state.bitmap->width, dc.state.bitmap->height};
  if (dc.hasClip) IntersectRects(&area, area, dc.clip);
  return area;
}

// Only an explicit fine picture counts here, not one a FineArt maker would make. The clip is
// scaled to fine pixels: clip {10, 10, 20, 20} at fineScale 2 becomes {20, 20, 40, 40}.
RECT FineDrawableArea(const Dc& dc) {
  const Bitmap* fine = dc.state.bitmap->fine.get();
  if (fine == nullptr) return RECT{};
  RECT area{0, 0, fine->width, fine->height};
  if (dc.hasClip) IntersectRects(&area, area, ScaleRect(dc.clip, dc.state.bitmap->fineScale));
  return area;
}

// All six brushes are made together on the first call, in index order, by the initializer of
// ready, which runs once. Colors go from white to black, and the entry whose index equals
// NULL_BRUSH is hollow. Indices outside 0 to 5 give null.
Brush* StockBrush(int index) {
  static Brush* brushes[6] = {};
  static const COLORREF colors[6] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64),    RGB(0, 0, 0),       0};
  static const bool ready = [] {
    for (int i = 0; i < 6; ++i) {
      brushes[i] = new Brush();
      brushes[i]->stock = true;
      brushes[i]->color = colors[i];
      brushes[i]->hollow = i == NULL_BRUSH;
      Register(brushes[i]);
    }
    return true;
  }();
  (void)ready;
  return index >= 0 && index < 6 ? brushes[index] : nullptr;
}

}  // namespace glider::core::gdi

using namespace glider::core::gdi;

// The given DC is ignored; each call makes a fresh memory DC with the stock selection.
HDC CreateCompatibleDC(HDC) { return reinterpret_cast<HDC>(NewDc()); }

// DC uses are never counted here, so Delete frees the DC at once, and its destructor releases its
// selections.
BOOL DeleteDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  return dc != nullptr && Delete(dc) ? TRUE : FALSE;
}

// Returns the previous object of the selected kind. The new object gets its reference before the
// previous one loses its own, so reselecting the current bitmap takes its count from 1 to 2 and
// back to 1: it is never freed in between and selectedIn stays set.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  Dc* dc = LookupDc(hdc);
  Object* object = Lookup(handle);
  if (dc == nullptr || object == nullptr) return nullptr;
  Object* previous = nullptr;
  switch (object->kind) {
    case Kind::Bitmap: {
      auto* bitmap = static_cast<Bitmap*>(object);
      // A bitmap lives in one DC at a time, and a surface keeps its pixels.
      if (dc->surface || (bitmap->selectedIn != nullptr && bitmap->selectedIn != dc)) return nullptr;
      previous = dc->state.bitmap;
      Use(bitmap, dc);
      dc->state.bitmap = bitmap;
      break;
    }
    case Kind::Font:
      previous = dc->state.font;
      Use(object, dc);
      dc->state.font = static_cast<Font*>(object);
      break;
    case Kind::Brush:
      previous = dc->state.brush;
      Use(object, dc);
      dc->state.brush = static_cast<Brush*>(object);
      break;
    // Regions are not stored in the state; only the region-type code is returned.
    case Kind::Region:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SIMPLEREGION));
    case Kind::Dc:
      return nullptr;
  }
  HGDIOBJ result = reinterpret_cast<HGDIOBJ>(previous);
  Unuse(previous);
  return result;
}

// A surface DC's bitmap is its own pixels, which are never registered, so there is no handle to
// return.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr) return nullptr;
  switch (type) {
    case OBJ_BITMAP:
      return dc->surface ? nullptr : reinterpret_cast<HGDIOBJ>(dc->state.bitmap);
    case OBJ_FONT:
      return reinterpret_cast<HGDIOBJ>(dc->state.font);
    case OBJ_BRUSH:
      return reinterpret_cast<HGDIOBJ>(dc->state.brush);
    default:
      return nullptr;
  }
}

// DC handles must go through DeleteDC or ReleaseSurfaceDC. For a stock object, Delete reports
// success and frees nothing.
BOOL DeleteObject(HGDIOBJ handle) {
  Object* object = Lookup(handle);
  if (object == nullptr || object->kind == Kind::Dc) return FALSE;
  return Delete(object) ? TRUE : FALSE;
}

// Both font indices share the one stock font; every other index goes to StockBrush, which gives
// null outside its range.
HGDIOBJ GetStockObject(int index) {
  if (index == SYSTEM_FONT || index == DEFAULT_GUI_FONT) return reinterpret_cast<HGDIOBJ>(StockFont());
  return reinterpret_cast<HGDIOBJ>(StockBrush(index));
}

DWORD GetObjectType(HGDIOBJ handle) {
  Object* object = Lookup(handle);
  if (object == nullptr) return 0;
  switch (object->kind) {
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Region:
      return OBJ_REGION;
    case Kind::Dc:
      // Surface DCs count as display DCs, all others as memory DCs.
      return static_cast<Dc*>(object)->surface ? OBJ_DC : OBJ_MEMDC;
  }
  return 0;
}

// A null buffer asks for the needed size. A font copies at most size bytes of its LOGFONTW, so a
// short buffer gets a partial copy. A bitmap needs room for a BITMAP, and gets a full DIBSECTION
// when the buffer holds one. Other kinds give 0.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  Object* object = Lookup(handle);
  if (object == nullptr) return 0;
  if (object->kind == Kind::Font) {
    if (buffer == nullptr) return sizeof(LOGFONTW);
    const int n = std::min<int>(size, sizeof(LOGFONTW));
    if (n <= 0) return 0;
    std::memcpy(buffer, &static_cast<Font*>(object)->log, n);
    return n;
  }
  if (object->kind != Kind::Bitmap) return 0;
  const auto* b = static_cast<Bitmap*>(object);
  if (buffer == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{0, b->width, b->height, static_cast<LONG>(b->stride), 1, static_cast<WORD>(b->bpp), b->data};
  if (size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &bm, sizeof(bm));
    return sizeof(BITMAP);
  }
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = b->width;
  // By the DIB convention, a positive height means bottom-up rows and a negative one top-down.
  ds.dsBmih.biHeight = b->bottomUp ? b->height : -b->height;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
  ds.dsBmih.biCompression = BI_RGB;
  // For example, 3 x 2 at 24 bpp gives a stride of 12 and a size of 24 bytes.
  ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride * b->height);
  std::memcpy(buffer, &ds, sizeof(ds));
  return sizeof(DIBSECTION);
}

// The current state and its saved copy both point at the same objects, so each needs its own
// reference. The result is the new depth: 1 after the first save.
int SaveDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr) return 0;
  UseState(dc->state, dc);
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

// A positive level is an absolute depth; a negative one counts back from the newest. With three
// saved states, -1 gives 3 and -3 gives 1, while 0 or 4 fails and leaves everything unchanged.
BOOL RestoreDC(HDC hdc, int level) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  const int target = level < 0 ? count + 1 + level : level;
  if (target < 1 || target > count) return FALSE;
  UnuseState(dc->state);
  // The current state takes over the references of the saved slot it copies, so that slot is
  // dropped below without a release; only the states above it are released.
  dc->state = dc->saved[target - 1];
  for (int i = count - 1; i >= target; --i) UnuseState(dc->saved[i]);
  dc->saved.resize(target - 1);
  return TRUE;
}

// Each use defines a setter that returns the old value and a getter; both give bad for an unknown
// handle. Values are stored unchecked.
#define GLIDER_DC_ATTRIBUTE(Type, Get, Set, field, bad) \
  Type Set(HDC hdc, Type value) {                       \
    Dc* dc = LookupDc(hdc);                             \
    if (dc == nullptr) return bad;                      \
    Type old = dc->state.field;                         \
    dc->state.field = value;                            \
    return old;                                         \
  }                                                     \
  Type Get(HDC hdc) {                                   \
    Dc* dc = LookupDc(hdc);                             \
    return dc == nullptr ? bad : dc->state.field;       \
  }
GLIDER_DC_ATTRIBUTE(COLORREF, GetTextColor, SetTextColor, textColor, CLR_INVALID)
GLIDER_DC_ATTRIBUTE(COLORREF, GetBkColor, SetBkColor, bkColor, CLR_INVALID)
#undef GLIDER_DC_ATTRIBUTE

namespace {
// The member pointer lets one function serve both mode fields. A mode outside [first, last] gives
// 0 and leaves the state unchanged, so each range must be contiguous.
int SetMode(HDC hdc, int DcState::*field, int mode, int first, int last) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr || mode < first || mode > last) return 0;
  const int old = dc->state.*field;
  dc->state.*field = mode;
  return old;
}

int GetMode(HDC hdc, int DcState::*field) {
  Dc* dc = LookupDc(hdc);
  return dc == nullptr ? 0 : dc->state.*field;
}
}  // namespace

int SetBkMode(HDC hdc, int mode) { return SetMode(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC hdc) { return GetMode(hdc, &DcState::bkMode); }
int SetStretchBltMode(HDC hdc, int mode) {
  return SetMode(hdc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE);
}
int GetStretchBltMode(HDC hdc) { return GetMode(hdc, &DcState::stretchMode); }

// Zero width or height returns the stock bitmap rather than a new object; negative sizes fail in
// NewBitmap. New bitmaps are always 32-bit and top-down.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(StockBitmap());
  Bitmap* b = NewBitmap(width, height, 32, false);
  if (b == nullptr) return nullptr;
  // Made for a scaled window: what is drawn into it is kept at the window's scale too.
  const Dc* dc = LookupDc(hdc);
  // For example, 100 x 50 made for a DC at scale 2 gets a fine bitmap of 200 x 100 at fineScale 2.
  // If the fine one cannot be made, the plain bitmap is still returned, just without one.
  if (dc != nullptr && dc->scale > 1) {
    b->fine.reset(NewBitmap(width * dc->scale, height * dc->scale, 32, false));
    if (b->fine) b->fineScale = dc->scale;
  }
  return reinterpret_cast<HBITMAP>(Register(b));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first so that every failure leaves the caller's pointer null.
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biHeight == 0 || h.biPlanes != 1) return nullptr;
  // The masks are not read: BI_BITFIELDS is taken as plain 32-bit pixels. Depths other than 24 and
  // 32 are refused by NewBitmap.
  const bool plain = h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && h.biBitCount == 32);
  if (!plain) return nullptr;
  Bitmap* b = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight > 0);
  if (b == nullptr) return nullptr;
  if (bits != nullptr) *bits = b->data;
  return reinterpret_cast<HBITMAP>(Register(b));
}

namespace glider::core::gdi {
namespace {

// A top-down copy of f when it is scale times b's size and of its depth.
std::unique_ptr<Bitmap> FineCopy(const Bitmap& b, const Bitmap* f, int scale) {
  // The sizes must match exactly: a 16 x 16 bitmap at scale 2 needs a 32 x 32 picture. Equal width
  // and depth mean equal strides, so each row copies whole. Reading rows through Row turns a
  // bottom-up picture top-down.
  if (f == nullptr || f == &b || scale < 2 || f->width != b.width * scale || f->height != b.height * scale ||
      f->bpp != b.bpp)
    return nullptr;
  std::unique_ptr<Bitmap> copy(NewBitmap(f->width, f->height, f->bpp, false));
  if (copy)
    for (int y = 0; y < f->height; ++y) std::memcpy(copy->Row(y), f->Row(y), static_cast<size_t>(f->stride));
  return copy;
}

}  // namespace

const Bitmap* FinePictureOf(const Bitmap& b, int scale) {
  // An explicit fine picture takes precedence over any maker, but it is returned only at its own
  // scale.
  if (b.fine) return b.fineScale == scale ? b.fine.get() : nullptr;
  if (!b.fineArt || b.fineArt->scale != scale) return nullptr;
  Bitmap::FineArt& art = *b.fineArt;
  if (art.make) {
    // The maker is moved out and cleared before it runs, so it runs at most once. If it fails or
    // its picture does not fit, made stays null and later calls return null without calling it
    // again.
    const std::function<HBITMAP()> make = std::move(art.make);
    art.make = nullptr;
    if (HBITMAP made = make()) {
      art.made = FineCopy(b, LookupAs<Bitmap>(made, Kind::Bitmap), scale);
      // Only the copy is kept, so the maker's bitmap is deleted at once.
      DeleteObject(made);
    }
  }
  return art.made.get();
}

}  // namespace glider::core::gdi

// A copy is stored, so the caller may delete fine afterwards. It replaces any earlier fine
// picture, and FinePictureOf then ignores a FineArt maker.
BOOL SetBitmapFinePicture(HBITMAP bitmap, HBITMAP fine, int scale) {
  auto* b = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
  if (b == nullptr) return FALSE;
  std::unique_ptr<Bitmap> copy = FineCopy(*b, LookupAs<Bitmap>(fine, Kind::Bitmap), scale);
  if (!copy) return FALSE;
  b->fine = std::move(copy);
  b->fineScale = scale;
  return TRUE;
}

// Replaces any earlier maker and its made copy. It has effect only while the bitmap has no
// explicit fine picture.
BOOL SetBitmapFineArt(HBITMAP bitmap, std::function<HBITMAP()> make, int scale) {
  auto* b = LookupAs<Bitmap>(bitmap, Kind::Bitmap);
  if (b == nullptr || !make || scale < 2) return FALSE;
  b->fineArt = std::make_unique<Bitmap::FineArt>();
  b->fineArt->make = std::move(make);
  b->fineArt->scale = scale;
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new Brush();
  // The top byte is masked off: 0x01FF0000 is stored as 0x00FF0000.
  brush->color = color & 0x00FFFFFF;
  return reinterpret_cast<HBRUSH>(Register(brush));
}

namespace glider::core {

// The caller's 32-bit, top-down pixels are wrapped without copying and must outlive the DC until
// ReleaseSurfaceDC. Each row must hold at least width * 4 bytes. The stock bitmap needs no release
// when it is replaced.
HDC CreateSurfaceDC(uint32_t* pixels, int width, int height, int stride, const RECT* clip) {
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return nullptr;
  Dc* dc = NewDc();
  dc->surface = true;
  dc->own = std::make_unique<Bitmap>();
  dc->own->width = width;
  dc->own->height = height;
  dc->own->stride = stride;
  dc->own->data = reinterpret_cast<uint8_t*>(pixels);
  dc->own->stock = true;  // not counted, never freed through a handle
  dc->state.bitmap = dc->own.get();
  SetSurfaceDCClip(reinterpret_cast<HDC>(dc), clip);
  return reinterpret_cast<HDC>(dc);
}

// Only surface DCs take a scale, and values below 1 are ignored; CreateCompatibleBitmap reads it.
void SetSurfaceDCScale(HDC hdc, int scale) {
  Dc* dc = LookupDc(hdc);
  if (dc != nullptr && dc->surface && scale >= 1) dc->scale = scale;
}

// The fine buffer must hold the surface at scale times its width and height, with rows packed at
// width * scale * 4 bytes. It replaces any earlier one.
void SetSurfaceDCFine(HDC hdc, uint32_t* pixels, int scale) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr || !dc->surface || pixels == nullptr || scale < 2) return;
  Bitmap& b = *dc->own;
  b.fine = std::make_unique<Bitmap>();
  b.fine->width = b.width * scale;
  b.fine->height = b.height * scale;
  b.fine->stride = b.fine->width * 4;
  b.fine->data = reinterpret_cast<uint8_t*>(pixels);
  b.fine->stock = true;
  b.fineScale = scale;
}

// Memory DCs are left alone here; they go through DeleteDC.
void ReleaseSurfaceDC(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  if (dc != nullptr && dc->surface) Delete(dc);
}

// A null clip removes the clip. The rectangle is stored as given; DrawableArea intersects it with
// the bitmap.
void SetSurfaceDCClip(HDC hdc, const RECT* clip) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr || !dc->surface) return;
  dc->hasClip = clip != nullptr;
  if (clip != nullptr) dc->clip = *clip;
}

namespace {
// The view starts at the top row, and its pitch is negative for bottom-up bitmaps, so stepping by
// pitch always moves down the picture: with stride 12, a bottom-up bitmap's top is its last row in
// memory and its pitch is -12.
bool ViewOf(const Bitmap* b, PixelView* view) {
  if (b == nullptr || view == nullptr) return false;
  view->top = b->TopRow();
  view->width = b->width;
  view->height = b->height;
  view->pitch = b->Pitch();
  view->bitsPerPixel = b->bpp;
  return true;
}
}  // namespace

// A fresh memory DC gives the 1 x 1 stock bitmap.
bool GetDCPixels(HDC hdc, PixelView* view) {
  Dc* dc = LookupDc(hdc);
  return dc != nullptr && ViewOf(dc->state.bitmap, view);
}

bool GetBitmapPixels(HBITMAP bitmap, PixelView* view) {
  return ViewOf(LookupAs<Bitmap>(bitmap, Kind::Bitmap), view);
}

bool GetDCFinePixels(HDC hdc, PixelView* view, int* scale) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr || scale == nullptr) return false;
  const Bitmap& b = *dc->state.bitmap;
  // An explicit fine picture's scale comes first, then a maker's. FinePictureOf may run the maker
  // now.
  const int fineScale = b.fine ? b.fineScale : b.fineArt ? b.fineArt->scale : 0;
  const Bitmap* fine = fineScale > 1 ? FinePictureOf(b, fineScale) : nullptr;
  if (fine == nullptr) return false;
  *scale = fineScale;
  return ViewOf(fine, view);
}

}  // namespace glider::core
