// DrawTextW and text measuring: one line through Pango on cairo.
#include <pango/pangocairo.h>

#include <array>
#include <string>

#include "platform/core/gdi/font_map.h"
#include "platform/core/gdi/objects.h"
#include "platform/core/kernel/thread_slot.h"
#include "platform/core/text/utf.h"

namespace glider::core::gdi {
namespace {

// The three ellipsis styles as one mask, so that one test tells whether any of them is requested.
constexpr UINT kEllipsis = DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS;

// One line: line breaks become nothing, and "&x" shows "x" unless DT_NOPREFIX.
std::wstring LineText(LPCWSTR text, int length, UINT format) {
  // A negative length means the text ends at its first null character.
  std::wstring in = length < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(length));
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    wchar_t c = in[i];
    if (c == L'\r' || c == L'\n') continue;
    if (c == L'&' && !(format & DT_NOPREFIX)) {
      // "&&" yields a single "&" because the second one is taken literally, "&File" yields "File",
      // and a lone "&" at the end is dropped.
      if (i + 1 >= in.size()) break;
      c = in[++i];
    }
    out += c;
  }
  return out;
}

PangoLayout* NewLayout(PangoContext* context, const Font& font, const std::wstring& text, UINT format,
                       int maxWidth) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.desc);
  // Single paragraph mode keeps any separator that LineText left in place on one line instead of
  // breaking there.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  PangoAttrList* attrs = pango_attr_list_new();
  if (font.log.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font.log.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  // The layout holds its own reference to the list, so the local reference is released right
  // after.
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  const std::string utf8 = WideToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  // A negative maxWidth turns ellipsizing off, which is how measuring gets the full line. Pango
  // widths are in units of PANGO_SCALE.
  if ((format & kEllipsis) && maxWidth >= 0) {
    pango_layout_set_width(layout, maxWidth * PANGO_SCALE);
    // A path ellipsis cuts the middle; end and word ellipses both cut the end.
    pango_layout_set_ellipsize(layout,
                               (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
  }
  return layout;
}

SIZE Extent(PangoLayout* layout) {
  PangoRectangle logical;
  // The logical rectangle covers the font's full ascent and descent, so the height does not change
  // with the glyphs that appear.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  return SIZE{logical.width, logical.height};
}

// What decides a line's extent besides its text: the font, and the ellipsis width when one applies.
struct ExtentKey {
  PangoFontDescription* desc = nullptr;
  bool underline = false, strikeOut = false;
  int ellipsis = 0;  // 0 none, else the format's ellipsis bits
  int width = -1;
  std::wstring text;
  // A key without a description marks an unused slot and never matches. The description comparison
  // runs last because it costs the most.
  bool Matches(const Font& font, int e, int w, const std::wstring& t) const {
    return desc && font.desc && underline == (font.log.lfUnderline != 0) &&
           strikeOut == (font.log.lfStrikeOut != 0) && ellipsis == e && width == w && text == t &&
           pango_font_description_equal(desc, font.desc);
  }
};

// Skins measure the same few labels on every repaint, and a Pango layout costs far more
// than the lookup.
class ExtentCache {
 public:
  ExtentCache() = default;
  ExtentCache(const ExtentCache&) = delete;
  ExtentCache& operator=(const ExtentCache&) = delete;
  ~ExtentCache() {
    for (Entry& e : entries_)
      if (e.key.desc) pango_font_description_free(e.key.desc);
  }
  SIZE Get(const Font& font, const std::wstring& text, UINT format, int maxWidth) {
    // The ellipsis bits and the width count only when both an ellipsis and a width are given;
    // otherwise the key is (0, -1). So DT_END_ELLIPSIS with maxWidth -1 shares an entry with a
    // plain measurement.
    const int ellipsis = (format & kEllipsis) && maxWidth >= 0 ? static_cast<int>(format & kEllipsis) : 0;
    const int width = ellipsis ? maxWidth : -1;
    // A linear scan over the 32 slots; a hit returns without building any layout.
    for (Entry& e : entries_)
      if (e.key.Matches(font, ellipsis, width, text)) return e.size;
    PangoLayout* layout = NewLayout(FontContext(), font, text, format, maxWidth);
    const SIZE size = Extent(layout);
    g_object_unref(layout);
    // Slots are replaced in round-robin order, so the oldest entry is the one overwritten. Its
    // copied description is freed before the new key takes the slot.
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    if (e.key.desc) pango_font_description_free(e.key.desc);
    // The cache owns this copy and frees it on overwrite or in the destructor, so it never depends
    // on the lifetime of the caller's Font.
    e.key = ExtentKey{pango_font_description_copy(font.desc),
                      font.log.lfUnderline != 0,
                      font.log.lfStrikeOut != 0,
                      ellipsis,
                      width,
                      text};
    e.size = size;
    return size;
  }

 private:
  struct Entry {
    ExtentKey key;
    SIZE size{};
  };
  std::array<Entry, 32> entries_;
  size_t next_ = 0;
};

SIZE LineExtent(const Font& font, const std::wstring& text, UINT format, int maxWidth) {
  // Each thread gets its own cache, so lookups take no lock. When no slot is available, a
  // temporary cache measures once and is discarded.
  static ThreadSlot<ExtentCache> caches;
  if (ExtentCache* cache = caches.Get()) return cache->Get(font, text, format, maxWidth);
  return ExtentCache().Get(font, text, format, maxWidth);
}

// A cairo context over a 32-bit bitmap, in its top-down coordinates.
cairo_t* CairoFor(const Bitmap& b, cairo_surface_t** surface) {
  *surface = cairo_image_surface_create_for_data(b.data, CAIRO_FORMAT_ARGB32, b.width, b.height,
                                                 static_cast<int>(b.stride));
  cairo_t* cr = cairo_create(*surface);
  // For a bottom-up bitmap the y axis is flipped, so drawing code keeps using top-down
  // coordinates.
  if (b.bottomUp) {
    cairo_translate(cr, 0, b.height);
    cairo_scale(cr, 1, -1);
  }
  return cr;
}

// Draws the line onto b, which has scale of its pixels to each of the DC's; drawable is in b's pixels.
void RenderOnto(const Dc& dc, Bitmap& b, int scale, const RECT& drawable, const std::wstring& text,
                const RECT& rect, UINT format) {
  // Only 32-bit bitmaps are drawn on; any other depth gets no text.
  if (b.bpp != 32) return;
  // Text outside the clip changes no pixel: skip the layout and the cairo context.
  RECT clip{drawable.left / scale, drawable.top / scale, (drawable.right + scale - 1) / scale,
            (drawable.bottom + scale - 1) / scale};
  // The drawable area is converted back to DC units, rounding outward. With scale 2, a right edge
  // of 101 becomes (101 + 1) / 2 = 51. It is then narrowed to rect unless DT_NOCLIP is set.
  if (!(format & DT_NOCLIP) && !IntersectRects(&clip, clip, rect)) return;
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  cairo_surface_t* surface;
  cairo_t* cr = CairoFor(b, &surface);
  // A fine picture gets the same layout drawn with its own pixels: sharper glyphs, the same places.
  if (scale != 1) cairo_scale(cr, scale, scale);
  // Each render gets a fresh context with the shared context's font options. It is then updated
  // from cr, so glyph metrics follow the current transform and scale.
  PangoContext* context = pango_font_map_create_context(FontMap());
  pango_cairo_context_set_font_options(context, pango_cairo_context_get_font_options(FontContext()));
  pango_cairo_update_context(cr, context);
  // The rect's width is the ellipsis width, the same value DrawTextW passes when it measures.
  PangoLayout* layout = NewLayout(context, *dc.state.font, text, format, rect.right - rect.left);
  const SIZE size = Extent(layout);

  int x = rect.left, y = rect.top;
  // For example, a rect from 0 to 100 with a 40-pixel line gives x = 30 when centred and x = 60
  // when right-aligned.
  if (format & DT_CENTER)
    x = rect.left + (rect.right - rect.left - size.cx) / 2;
  else if (format & DT_RIGHT)
    x = rect.right - size.cx;
  // Vertical placement applies only with DT_SINGLELINE; without it the text starts at rect.top.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
    y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
    y = rect.bottom - size.cy;

  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // An opaque background fills only the text's own box, not the whole rect.
  if (dc.state.bkMode == OPAQUE) {
    const COLORREF bk = dc.state.bkColor;
    cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
    cairo_rectangle(cr, x, y, size.cx, size.cy);
    cairo_fill(cr);
  }
  const COLORREF fg = dc.state.textColor;
  cairo_set_source_rgb(cr, GetRValue(fg) / 255.0, GetGValue(fg) / 255.0, GetBValue(fg) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);

  g_object_unref(layout);
  g_object_unref(context);
  cairo_destroy(cr);
  // The flush pushes cairo's pending drawing into the bitmap's memory before the surface is
  // released.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

// The DC's bitmap is drawn at scale 1 first. A fine picture, if there is one, then gets the same
// line, so both pictures show it in the same place.
void Render(const Dc& dc, const std::wstring& text, const RECT& rect, UINT format) {
  RenderOnto(dc, *dc.state.bitmap, 1, DrawableArea(dc), text, rect, format);
  const Bitmap& b = *dc.state.bitmap;
  if (b.fine) RenderOnto(dc, *b.fine, b.fineScale, FineDrawableArea(dc), text, rect, format);
}

}  // namespace
}  // namespace glider::core::gdi

using namespace glider::core::gdi;

int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
  Dc* dc = LookupDc(hdc);
  if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
  const std::wstring line = LineText(text, length, format);
  // Measuring draws nothing and returns the line height.
  if (format & DT_CALCRECT) {
    // Measuring widens the rectangle to the whole line; ellipses only apply when drawing.
    const SIZE size = LineExtent(*dc->state.font, line, format, -1);
    rect->right = rect->left + size.cx;
    rect->bottom = rect->top + size.cy;
    return size.cy;
  }
  // This size gives only the return value; Render builds and measures its own layout.
  const SIZE size = LineExtent(*dc->state.font, line, format, rect->right - rect->left);
  Render(*dc, line, *rect, format);
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
    return (rect->bottom - rect->top - size.cy) / 2 + size.cy;
  if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) return rect->bottom - rect->top;
  return size.cy;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
  Dc* dc = LookupDc(hdc);
  // Unlike DrawTextW, a negative length is rejected here. DT_NOPREFIX makes an "&" count as a
  // character rather than a marker.
  if (dc == nullptr || text == nullptr || size == nullptr || length < 0) return FALSE;
  *size = LineExtent(*dc->state.font, LineText(text, length, DT_NOPREFIX), DT_NOPREFIX, -1);
  return TRUE;
}
