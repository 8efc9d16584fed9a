// PNG decoding into DIB sections, shared by the image class, LoadImageW and
// icons. Pixels stay straight (not premultiplied): callers premultiply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wingdi.h"

namespace glider::core {

struct PngPicture {
  int width = 0;
  int height = 0;
  bool alpha = false;           // the file carries transparency
  std::vector<uint8_t> pixels;  // top-down, tight: BGRA when alpha, else BGR
};

bool DecodePng(const void* data, size_t size, PngPicture* out);
// The header of a DIB section; a positive height is bottom-up.
BITMAPINFO DibInfo(int width, int height, int bpp, DWORD compression = BI_RGB);
// A bottom-up DIB section: 32 bits per pixel with alpha, else 24.
HBITMAP CreateBitmapFromPng(const PngPicture& picture);
// The same decoded straight into the DIB section, with no copy on the way; null when the bytes are
// no usable PNG. *alpha tells whether the file carries transparency.
HBITMAP DecodePngBitmap(const void* data, size_t size, bool* alpha);

}  // namespace glider::core
