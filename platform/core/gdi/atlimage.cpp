/*
 * Implements ATL's CImage over a DIB section: Create, CreateEx and Load make an HBITMAP, Attach
 * reads its size and row layout through ReadSection and takes ownership, and Destroy releases the
 * bitmap and any memory DC. A copy shares the bitmap without owning it. GetDC and ReleaseDC count
 * users of one memory DC with the bitmap selected, which is why they work on a const image.
 */
#include "platform/atlimage.h"

#include <vector>

#include "platform/core/gdi/png_picture.h"

namespace ATL {

CImage& CImage::operator=(const CImage& other) {
  if (this != &other) {
    Destroy();
    CopyFrom(other);
  }
  return *this;
}

void CImage::CopyFrom(const CImage& other) {
  bitmap_ = other.bitmap_;
  width_ = other.width_;
  height_ = other.height_;
  bpp_ = other.bpp_;
  pitch_ = other.pitch_;
  bits_ = other.bits_;
  hasAlpha_ = other.hasAlpha_;
  owns_ = false;  // the original keeps the bitmap
}

BOOL CImage::Create(int width, int height, int bitsPerPixel, DWORD flags) {
  return CreateEx(width, height, bitsPerPixel, BI_RGB, nullptr, flags);
}

BOOL CImage::CreateEx(int width, int height, int bitsPerPixel, DWORD compression, const DWORD*, DWORD flags) {
  Destroy();
  const BITMAPINFO info = glider::core::DibInfo(width, height, bitsPerPixel, compression);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return FALSE;
  Attach(bitmap);
  // Alpha is claimed only for 32-bit pixels made with createAlphaChannel.
  hasAlpha_ = (flags & createAlphaChannel) != 0 && bitsPerPixel == 32;
  return TRUE;
}

void CImage::Destroy() {
  if (dc_ != nullptr) {
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
    dc_ = nullptr;
    oldBitmap_ = nullptr;
    dcRefs_ = 0;
  }
  if (owns_ && bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  width_ = height_ = bpp_ = pitch_ = 0;
  bits_ = nullptr;
  hasAlpha_ = false;
  owns_ = false;
}

bool CImage::ReadSection(HBITMAP bitmap) {
  DIBSECTION ds{};
  if (GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(ds)) return false;
  auto* base = static_cast<uint8_t*>(ds.dsBm.bmBits);
  const bool bottomUp = ds.dsBmih.biHeight > 0;
  width_ = ds.dsBm.bmWidth;
  height_ = ds.dsBm.bmHeight;
  bpp_ = ds.dsBm.bmBitsPixel;
  // A bottom-up section stores its top row last, so bits_ points at that row and the pitch is
  // negative: height 10 with 40-byte rows gives bits_ = base + 360 and pitch -40, and row y lies
  // at bits_ + y * pitch.
  pitch_ = bottomUp ? -ds.dsBm.bmWidthBytes : ds.dsBm.bmWidthBytes;
  bits_ = bottomUp ? base + static_cast<ptrdiff_t>(height_ - 1) * ds.dsBm.bmWidthBytes : base;
  return true;
}

void CImage::Attach(HBITMAP bitmap, DIBOrientation) {
  Destroy();
  // A handle that is not a DIB section leaves the image empty and is not taken over, so it is
  // never deleted here.
  if (bitmap == nullptr || !ReadSection(bitmap)) return;
  bitmap_ = bitmap;
  owns_ = true;
}

HBITMAP CImage::Detach() {
  HBITMAP bitmap = bitmap_;
  // Ownership is dropped first so that Destroy keeps the handle being returned.
  owns_ = false;
  Destroy();
  return bitmap;
}

HRESULT CImage::Load(const void* data, size_t size) {
  Destroy();
  bool alpha = false;
  HBITMAP bitmap = glider::core::DecodePngBitmap(data, size, &alpha);
  if (bitmap == nullptr) return E_FAIL;
  Attach(bitmap);
  hasAlpha_ = alpha;
  return S_OK;
}

HRESULT CImage::Load(IStream* stream) {
  if (stream == nullptr) return E_POINTER;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(chunk, sizeof(chunk), &read);
    if (FAILED(hr)) return hr;
    bytes.insert(bytes.end(), chunk, chunk + read);
    // The bytes of the last read are kept even when it returns S_FALSE.
    if (read == 0 || hr == S_FALSE) break;
  }
  return Load(bytes.data(), bytes.size());
}

void* CImage::GetPixelAddress(int x, int y) {
  if (bits_ == nullptr) return nullptr;
  return static_cast<uint8_t*>(bits_) + static_cast<ptrdiff_t>(y) * pitch_ + x * bpp_ / 8;
}

HDC CImage::GetDC() const {
  if (bitmap_ == nullptr) return nullptr;
  // Only the first user creates the DC and selects the bitmap; ReleaseDC deletes it when the count
  // returns to zero, and releases at zero are ignored.
  if (dcRefs_++ == 0) {
    dc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(dc_, bitmap_);
  }
  return dc_;
}

void CImage::ReleaseDC() const {
  if (dcRefs_ == 0 || --dcRefs_ > 0) return;
  SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
  oldBitmap_ = nullptr;
}

}  // namespace ATL
