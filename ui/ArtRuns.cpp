#include "ui/ArtRuns.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 16;
constexpr uint32_t kLargestSide = 16384;
constexpr size_t kSmallestRun = 5;  // a count byte and a pixel

uint32_t ReadLe32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A LEB128 count of at most 32 bits; false when it runs past the end or is longer.
bool ReadCount(const std::vector<uint8_t>& runs, size_t* at, uint64_t* count) {
  *count = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (*at >= runs.size()) return false;
    const uint8_t b = runs[(*at)++];
    *count |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

bool FillRuns(const std::vector<uint8_t>& runs, CImage* image) {
  const uint32_t width = static_cast<uint32_t>(image->GetWidth());
  const uint32_t height = static_cast<uint32_t>(image->GetHeight());
  uint32_t x = 0, y = 0;
  size_t at = 0;
  while (at < runs.size()) {
    uint64_t count = 0;
    if (!ReadCount(runs, &at, &count) || count == 0 || runs.size() - at < 4) return false;
    // The pixel's bytes as they lie in the picture.
    uint32_t pixel = 0;
    std::memcpy(&pixel, runs.data() + at, 4);
    at += 4;
    while (count > 0) {
      if (y >= height) return false;
      auto* row = static_cast<uint32_t*>(image->GetPixelAddress(0, static_cast<int>(y)));
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, width - x));
      std::fill_n(row + x, n, pixel);
      x += n;
      count -= n;
      if (x == width) {
        x = 0;
        ++y;
      }
    }
  }
  return y == height;
}

}  // namespace

bool DecodeArtRuns(const void* data, size_t size, CImage* image) {
  if (image == nullptr) return false;
  image->Destroy();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes == nullptr || size < kHeaderSize || std::memcmp(bytes, "RUNS", 4) != 0) return false;
  const uint32_t width = ReadLe32(bytes + 4), height = ReadLe32(bytes + 8), inflated = ReadLe32(bytes + 12);
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
  // No more runs than pixels, each of a count byte and a pixel at least.
  if (inflated < kSmallestRun || inflated / kSmallestRun > static_cast<uint64_t>(width) * height)
    return false;
  std::vector<uint8_t> runs(inflated);
  uLongf got = inflated;
  if (uncompress(runs.data(), &got, bytes + kHeaderSize, static_cast<uLong>(size - kHeaderSize)) != Z_OK ||
      got != inflated)
    return false;
  if (!image->Create(static_cast<int>(width), static_cast<int>(height), 32, CImage::createAlphaChannel))
    return false;
  if (!FillRuns(runs, image)) {
    image->Destroy();
    return false;
  }
  return true;
}
