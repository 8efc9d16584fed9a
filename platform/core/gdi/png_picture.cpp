/*
 * Decodes PNG bytes with libpng's simplified API, either into a tight top-down pixel vector or
 * into a GDI DIB section. BeginRead validates the header and the size and picks BGR or BGRA, which
 * is the byte order of 24- and 32-bit DIB pixels. DecodePng finishes the read into a vector, and
 * CreateBitmapFromPng later copies that vector row by row into a bottom-up DIB. DecodePngBitmap
 * skips the vector and has libpng write into the DIB through a negative stride. DibStride gives
 * the padded row size both paths depend on.
 */
#include "platform/core/gdi/png_picture.h"

#include <png.h>

#include <cstring>

namespace glider::core {

namespace {

// Reads the header and asks for BGRA when the file carries transparency, else BGR; false (and
// nothing to free) when the bytes are no PNG or its size is not one we take.
bool BeginRead(const void* data, size_t size, png_image* image, bool* alpha) {
  if (data == nullptr || size == 0) return false;
  std::memset(image, 0, sizeof(*image));
  image->version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(image, data, size)) return false;
  // Once begin_read has succeeded the image holds libpng state, so every rejection after this
  // point must call png_image_free. The cap also bounds the buffer that PNG_IMAGE_SIZE later asks
  // for.
  if (image->width == 0 || image->height == 0 || image->width > 16384 || image->height > 16384) {
    png_image_free(image);
    return false;
  }
  *alpha = (image->format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image->format = *alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  return true;
}

// Rows of a DIB are padded to a multiple of 4 bytes. For width 3 at 24 bpp: (72 + 31) / 32 = 3
// words, so 12 bytes, against 9 tight bytes.
size_t DibStride(int width, int bpp) { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }

}  // namespace

bool DecodePng(const void* data, size_t size, PngPicture* out) {
  if (out == nullptr) return false;
  png_image image;
  bool alpha = false;
  if (!BeginRead(data, size, &image, &alpha)) return false;
  // With stride 0 passed to finish_read, rows are packed tightly, which is the layout
  // PngPicture::pixels promises.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->alpha = alpha;
  // The swap hands over the decoded buffer without copying it, and the old contents of out->pixels
  // are freed with the local vector.
  out->pixels.swap(pixels);
  return true;
}

BITMAPINFO DibInfo(int width, int height, int bpp, DWORD compression) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  info.bmiHeader.biCompression = compression;
  return info;
}

HBITMAP CreateBitmapFromPng(const PngPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return nullptr;
  const int bpp = picture.alpha ? 32 : 24;
  const BITMAPINFO info = DibInfo(picture.width, picture.height, bpp);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // rowBytes is the tight source row and stride the padded DIB row; only rowBytes are copied per
  // row, and the padding bytes are left as they are.
  const size_t rowBytes = static_cast<size_t>(picture.width) * bpp / 8;
  const size_t stride = DibStride(picture.width, bpp);
  auto* base = static_cast<uint8_t*>(bits);
  // A positive height makes the DIB bottom-up, so source row y goes to DIB row height-1-y. With
  // height 2, source row 0 lands at offset stride and row 1 at offset 0.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(base + (picture.height - 1 - y) * stride, picture.pixels.data() + y * rowBytes, rowBytes);
  return bitmap;
}

HBITMAP DecodePngBitmap(const void* data, size_t size, bool* alpha) {
  png_image image;
  bool withAlpha = false;
  if (alpha == nullptr || !BeginRead(data, size, &image, &withAlpha)) return nullptr;
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  const int bpp = withAlpha ? 32 : 24;
  const BITMAPINFO info = DibInfo(width, height, bpp);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    png_image_free(&image);
    return nullptr;
  }
  // A negative stride writes the bottom row first, as the DIB holds it.
  const auto stride = static_cast<png_int_32>(DibStride(width, bpp));
  // The magnitude must equal the DIB's padded stride, or the rows would drift against the
  // section's own layout.
  if (!png_image_finish_read(&image, nullptr, bits, -stride, nullptr)) {
    png_image_free(&image);
    // On a failed read the half-filled section is deleted, so the caller never receives a bitmap
    // with a partial picture.
    DeleteObject(bitmap);
    return nullptr;
  }
  *alpha = withAlpha;
  return bitmap;
}

}  // namespace glider::core
