// Window art stored as runs: the program's art decodes to its PNG's pixels, and damaged runs decode to
// nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/winresource.h"
#include "res/glider/ids.h"
#include "ui/ArtRuns.h"
#include "ui/ResourceImages.h"

namespace {

namespace ids = glider::res::program;

using Run = std::pair<uint64_t, uint32_t>;  // count, pixel as A R G B

// Little-endian, lowest byte first: 0x80193264 is written as 64 32 19 80.
std::string Le32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// Each count is written in 7-bit groups, lowest first, with the high bit set while more groups
// follow, and then the pixel as four little-endian bytes. For example, 200 (0xC8) becomes C8 01.
std::string RunBytes(const std::vector<Run>& runs) {
  std::string out;
  for (auto [count, pixel] : runs) {
    // The do-while writes one byte even for a count of 0, which the "a run of none" case relies
    // on.
    do {
      out += static_cast<char>((count & 0x7F) | (count > 0x7F ? 0x80 : 0));
      count >>= 7;
    } while (count > 0);
    out += Le32(pixel);  // B, G, R, A
  }
  return out;
}

// The buffer starts at compressBound and is trimmed to the size compress reports. EXPECT is used
// rather than ASSERT because ASSERT cannot return from a function that returns a value.
std::string Deflate(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// The header is "RUNS" followed by width, height and inflated size, each as LE32, and then the
// deflated runs. The stated size is taken from raw, so it matches unless a case builds its own
// header.
std::string RunsFile(uint32_t width, uint32_t height, const std::string& raw) {
  return "RUNS" + Le32(width) + Le32(height) + Le32(static_cast<uint32_t>(raw.size())) + Deflate(raw);
}

// Reads the four bytes as a native uint32, so on a little-endian host a pixel written by Le32
// comes back unchanged.
uint32_t PixelOf(CImage& image, int x, int y) {
  uint32_t v;
  std::memcpy(&v, image.GetPixelAddress(x, y), 4);
  return v;
}

TEST(ArtRuns, RunsFillRowAfterRowAndGoOnIntoTheNextRow) {
  // 3 x 2: four of one pixel, then two of another.
  const std::string file = RunsFile(3, 2, RunBytes({{4, 0x80193264}, {2, 0x00000000}}));
  CImage image;
  ASSERT_TRUE(DecodeArtRuns(file.data(), file.size(), &image));
  ASSERT_EQ(image.GetWidth(), 3);
  ASSERT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_TRUE(image.HasAlphaChannel());
  // Runs carry across rows: the run of 4 fills row 0's three pixels and the first pixel of row 1,
  // and the run of 2 takes the rest.
  const uint32_t expected[2][3] = {{0x80193264, 0x80193264, 0x80193264}, {0x80193264, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(image, x, y), expected[y][x]) << x << "," << y;

  // A count of 200 takes two bytes.
  const std::string wide = RunsFile(200, 1, RunBytes({{200, 0xFF0000FF}}));
  // 200 needs two count bytes, and checking the last pixel shows the whole count was read.
  ASSERT_TRUE(DecodeArtRuns(wide.data(), wide.size(), &image));
  EXPECT_EQ(PixelOf(image, 199, 0), 0xFF0000FFu);
}

TEST(ArtRuns, DamagedDataDecodesToNothing) {
  const std::string good = RunBytes({{4, 0x80193264}, {2, 0}});
  // Builds a header that states any inflated size and carries no body.
  auto header = [](uint32_t w, uint32_t h, uint32_t inflated) {
    return "RUNS" + Le32(w) + Le32(h) + Le32(inflated);
  };
  // Each case breaks one rule: the magic, a nonzero width, a size within the limit, runs that sum
  // to exactly width × height with no zero run, whole pixels and counts, the stated inflated size,
  // or a complete deflate stream.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"header only", header(3, 2, 10)},
      {"another format", "PUNS" + RunsFile(3, 2, good).substr(4)},
      {"no width", RunsFile(0, 2, good)},
      {"too large", RunsFile(20000, 2, good)},
      {"fewer pixels than the picture", RunsFile(3, 2, RunBytes({{4, 1}, {1, 2}}))},
      {"more pixels than the picture", RunsFile(3, 2, RunBytes({{4, 1}, {3, 2}}))},
      {"a run of none", RunsFile(3, 2, RunBytes({{6, 1}, {0, 2}}))},
      {"a pixel cut short", RunsFile(3, 2, RunBytes({{6, 1}}) + std::string("\x01\x02", 2))},
      {"a count without end", RunsFile(3, 2, RunBytes({{6, 1}}) + std::string(6, '\xFF'))},
      {"more inflated than said", header(3, 2, 5) + Deflate(good)},
      {"less inflated than said", header(3, 2, 20) + Deflate(good)},
      {"deflate cut short", RunsFile(3, 2, good).substr(0, 20)},
  };
  for (const auto& c : cases) {
    CImage image;
    // The image starts out holding a 1 × 1 bitmap so the check can show that a failed decode
    // leaves it null rather than keeping that bitmap.
    ASSERT_TRUE(image.Create(1, 1, 32));
    EXPECT_FALSE(DecodeArtRuns(c.data.data(), c.data.size(), &image)) << c.what;
    EXPECT_TRUE(image.IsNull()) << c.what;
  }
  // Null data with a null image also reports failure.
  EXPECT_FALSE(DecodeArtRuns(nullptr, 0, nullptr));
}

// The runs are written from the PNG by res/draw_art.py; a picture redrawn without them would show old art.
TEST(ArtRuns, TheProgramsWindowArtIsItsPngPremultiplied) {
  CImage fromPng;
  // The PNG decoded by LoadShadowPng is the reference that the RUNS resource of the same id must
  // match.
  ASSERT_TRUE(LoadShadowPng(FindResourceW(nullptr, MAKEINTRESOURCEW(ids::kPngShadow), L"PNG"), &fromPng));
  HRSRC runs = FindResourceW(nullptr, MAKEINTRESOURCEW(ids::kPngShadow), L"RUNS");
  ASSERT_NE(runs, nullptr);
  CImage fromRuns;
  ASSERT_TRUE(
      DecodeArtRuns(LockResource(LoadResource(nullptr, runs)), SizeofResource(nullptr, runs), &fromRuns));
  ASSERT_EQ(fromRuns.GetWidth(), fromPng.GetWidth());
  ASSERT_EQ(fromRuns.GetHeight(), fromPng.GetHeight());
  // The comparison goes row by row, width × 4 bytes each, so the result does not depend on the
  // sign or size of the pitch.
  for (int y = 0; y < fromPng.GetHeight(); ++y)
    ASSERT_EQ(
        std::memcmp(fromRuns.GetPixelAddress(0, y), fromPng.GetPixelAddress(0, y), fromPng.GetWidth() * 4), 0)
        << "row " << y;

  CImage art;
  // LoadWindowArt for an id that has runs must give the same pixels; only the first row is
  // compared.
  ASSERT_TRUE(LoadWindowArt(ids::kPngShadow, &art));
  EXPECT_EQ(std::memcmp(art.GetPixelAddress(0, 0), fromPng.GetPixelAddress(0, 0), fromPng.GetWidth() * 4), 0);
  // A picture without runs comes from its PNG.
  CImage pngOnly;
  ASSERT_TRUE(LoadWindowArt(ids::kPngTestAlpha, &pngOnly));
  // The PNG stores this pixel straight as 128,128,128 with alpha 1 (see the image class test); 128
  // × 1 / 255 rounds to 1, which gives 0x01010101.
  EXPECT_EQ(PixelOf(pngOnly, 1, 0), 0x01010101u);
}

}  // namespace
