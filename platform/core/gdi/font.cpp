// Fonts: a LOGFONTW and the Pango description it maps to.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/gdi/font_map.h"
#include "platform/core/gdi/objects.h"
#include "platform/core/text/utf.h"

namespace glider::core::gdi {
namespace {

constexpr int kDefaultHeight = -12;
constexpr wchar_t kDefaultFace[] = L"宋体";

// Pixel size of the em for a Windows height: negative is the character height
// (the em), positive the cell height (ascent + descent), zero the default.
double EmPixels(PangoFontDescription* desc, int height) {
  // Zero falls back to the default of -12, which is 12 pixels of em.
  if (height == 0) height = kDefaultHeight;
  if (height < 0) return -height;
  // A cell height is turned into an em size by measuring the face at an em of 100: if ascent plus
  // descent is 120 there, a height of 24 gives an em of 24 * 100 / 120 = 20. The description is
  // left at the probe size, and NewFont sets the final size afterwards.
  constexpr double kProbe = 100.0;
  pango_font_description_set_absolute_size(desc, kProbe * PANGO_SCALE);
  // Measuring loads the face's fonts for a whole sample text: once for each face, weight and style.
  static std::mutex lock;
  // Keyed by the description's string, which holds family, weight, style and the probe size. The
  // mutex guards the map against concurrent callers.
  static std::map<std::string, double> cells;
  char* key = pango_font_description_to_string(desc);
  const std::string name = key != nullptr ? key : "";
  g_free(key);
  std::lock_guard guard(lock);
  auto known = cells.find(name);
  if (known == cells.end()) {
    PangoFontMetrics* metrics = pango_context_get_metrics(FontContext(), desc, nullptr);
    const double measured =
        (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
        double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    known = cells.emplace(name, measured).first;
  }
  const double cell = known->second;
  // A face that measures no cell falls back to using the height as the em.
  return cell > 0 ? height * kProbe / cell : height;
}

// The face name is cut at its last slot, so it always ends in a terminator, and an empty name
// takes the default face. Weights of 0 or less become FW_NORMAL; those above 1000 become 1000.
// Family, weight and style are set before EmPixels because its measurement depends on them. The
// font is returned unregistered.
Font* NewFont(const LOGFONTW& log) {
  auto* font = new Font();
  font->log = log;
  font->log.lfFaceName[LF_FACESIZE - 1] = 0;
  const wchar_t* face = font->log.lfFaceName[0] != 0 ? font->log.lfFaceName : kDefaultFace;
  font->desc = pango_font_description_new();
  pango_font_description_set_family(font->desc, WideToUtf8(face).c_str());
  const int weight = log.lfWeight <= 0 ? FW_NORMAL : log.lfWeight > 1000 ? 1000 : log.lfWeight;
  pango_font_description_set_weight(font->desc, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(font->desc, log.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(font->desc, EmPixels(font->desc, log.lfHeight) * PANGO_SCALE);
  return font;
}

}  // namespace

Font::~Font() {
  if (desc != nullptr) pango_font_description_free(desc);
}

// Made and registered once, with the default height and face at normal weight; it is stock, so it
// is never counted or freed.
Font* StockFont() {
  static Font* font = [] {
    LOGFONTW log{};
    log.lfHeight = kDefaultHeight;
    log.lfWeight = FW_NORMAL;
    std::wcsncpy(log.lfFaceName, kDefaultFace, LF_FACESIZE - 1);
    Font* f = NewFont(log);
    f->stock = true;
    Register(f);
    return f;
  }();
  return font;
}

}  // namespace glider::core::gdi

using namespace glider::core::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* log) {
  // A null LOGFONTW gives a null handle.
  if (log == nullptr) return nullptr;
  return reinterpret_cast<HFONT>(Register(NewFont(*log)));
}

// The arguments are packed into a zeroed LOGFONTW, and flags are reduced to 0 or 1. At most
// LF_FACESIZE - 1 characters of the face are copied, so a terminator remains; a null face leaves
// the name empty, which selects the default face.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  log.lfItalic = italic ? 1 : 0;
  log.lfUnderline = underline ? 1 : 0;
  log.lfStrikeOut = strikeOut ? 1 : 0;
  log.lfCharSet = static_cast<BYTE>(charSet);
  log.lfOutPrecision = static_cast<BYTE>(outPrecision);
  log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  log.lfQuality = static_cast<BYTE>(quality);
  log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) std::wcsncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&log);
}
