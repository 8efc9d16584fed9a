// Drawing onto a DC whose pixels are also kept at scale 2 (a window shown at GDK_SCALE=2): every drawing
// lands on both, pictures with 2x art give that art to the scaled pixels, the others their pixels repeated.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/gdi/surface_dc.h"
#include "platform/fine_pictures.h"
#include "tests/support/platform/gdi_canvas.h"

namespace {

using glider::test::Canvas;

constexpr int kScale = 2;

// An 8 x 4 surface with its 16 x 8 scaled pixels, clipped to clip when given.
struct ScaledSurface {
  // The stride is given in bytes, 8 × 4 for eight 32-bit pixels. SetSurfaceDCFine then attaches
  // the 16 × 8 buffer at scale 2.
  explicit ScaledSurface(const RECT* clip = nullptr) {
    dc = glider::core::CreateSurfaceDC(pixels.data(), 8, 4, 8 * 4, clip);
    glider::core::SetSurfaceDCFine(dc, fine.data(), kScale);
  }
  ~ScaledSurface() { glider::core::ReleaseSurfaceDC(dc); }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * 8 + x]; }
  uint32_t FineAt(int x, int y) const { return fine[static_cast<size_t>(y) * 16 + x]; }
  // Both buffers start opaque black, the value the checks treat as untouched.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(8 * 4, 0xFF000000);
  std::vector<uint32_t> fine = std::vector<uint32_t>(16 * 8, 0xFF000000);
  HDC dc = nullptr;
};

// The 1x picture: pixel (x, y) is 0xFF0000yx; its 2x art: 0xFF00YYXX at (X, Y).
uint32_t PicturePixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 4 | x); }
// The 0x00800000 term sets red to 0x80, so art never equals a picture pixel: (1,2) gives
// 0xFF800201, against the picture's 0xFF000021.
uint32_t ArtPixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 8 | x) | 0x00800000u; }

enum class Op { BitBlt, StretchBlt, AlphaBlend, TransparentBlt };

// Each op copies the 2 × 2 source to (2,1) at 1:1. The pixels are opaque and none is the magenta
// key, so all four ops must give the same pixels.
void Draw(Op op, HDC target, HDC src) {
  switch (op) {
    case Op::BitBlt:
      BitBlt(target, 2, 1, 2, 2, src, 0, 0, SRCCOPY);
      break;
    case Op::StretchBlt:
      StretchBlt(target, 2, 1, 2, 2, src, 0, 0, 2, 2, SRCCOPY);
      break;
    case Op::AlphaBlend:
      AlphaBlend(target, 2, 1, 2, 2, src, 0, 0, 2, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
      break;
    case Op::TransparentBlt:
      TransparentBlt(target, 2, 1, 2, 2, src, 0, 0, 2, 2, RGB(255, 0, 255));
      break;
  }
}

// A picture without art, with art given, or with art made when first drawn at the scale.
enum class Art { None, Given, Made };

// A DIB section holding the 2x art, as a maker hands it over.
HBITMAP MakeArt() {
  BITMAPINFO info{};
  // A height of -4 makes the DIB top-down, so row y starts at y × 4 in bits, as filled below.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP art = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The bits are filled only if the section was created; otherwise the null bitmap is returned.
  for (int y = 0; y < 4 && bits != nullptr; ++y)
    for (int x = 0; x < 4; ++x) static_cast<uint32_t*>(bits)[y * 4 + x] = ArtPixel(x, y);
  return art;
}

class FineDrawing : public ::testing::TestWithParam<std::tuple<Op, Art>> {};

TEST_P(FineDrawing, APictureLandsOnBothWithItsArtOrItsPixelsRepeated) {
  const auto [op, kind] = GetParam();
  const bool withArt = kind != Art::None;
  Canvas picture(2, 2), art(4, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) picture.At(x, y) = PicturePixel(x, y);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) art.At(x, y) = ArtPixel(x, y);
  // Given attaches the art now, while Made hands MakeArt over to be called later.
  if (kind == Art::Given) {
    ASSERT_TRUE(SetBitmapFinePicture(picture.bitmap(), art.bitmap(), kScale));
  } else if (kind == Art::Made) {
    ASSERT_TRUE(SetBitmapFineArt(picture.bitmap(), MakeArt, kScale));
  }
  ScaledSurface surface;
  Draw(op, surface.dc, picture.dc());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
      // The 1x pixels get the plain picture at (2,1)-(4,3), whether art exists or not.
      EXPECT_EQ(surface.At(x, y), inside ? PicturePixel(x - 2, y - 1) : 0xFF000000u) << x << "," << y;
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // At scale 2 the rectangle is (4,2)-(8,6). With art, each scaled pixel takes its own art
      // pixel; without it, each picture pixel fills a 2 × 2 block, so scaled (5,3) maps to picture
      // (0,0).
      const bool inside = x >= 4 && x < 8 && y >= 2 && y < 6;
      const uint32_t expected = !inside   ? 0xFF000000u
                                : withArt ? ArtPixel(x - 4, y - 2)
                                          : PicturePixel((x - 4) / kScale, (y - 2) / kScale);
      EXPECT_EQ(surface.FineAt(x, y), expected) << "scaled " << x << "," << y;
    }
}

// Four ops times three art kinds make 12 cases.
INSTANTIATE_TEST_SUITE_P(EachBlit, FineDrawing,
                         ::testing::Combine(::testing::Values(Op::BitBlt, Op::StretchBlt, Op::AlphaBlend,
                                                              Op::TransparentBlt),
                                            ::testing::Values(Art::None, Art::Given, Art::Made)));

TEST(FineArt, IsMadeOnceAndOnlyWhenDrawnAtItsScale) {
  Canvas picture(2, 2);
  // Counts how often the maker is called.
  int made = 0;
  ASSERT_TRUE(SetBitmapFineArt(
      picture.bitmap(),
      [&made] {
        ++made;
        return MakeArt();
      },
      kScale));
  std::vector<uint32_t> plain(8 * 4, 0);
  // With no SetSurfaceDCFine this DC keeps no scaled pixels, so drawing here must not call the
  // maker.
  HDC unscaled = glider::core::CreateSurfaceDC(plain.data(), 8, 4, 8 * 4);
  Draw(Op::AlphaBlend, unscaled, picture.dc());
  glider::core::ReleaseSurfaceDC(unscaled);
  EXPECT_EQ(made, 0) << "drawn where no pixels are kept at the scale";
  ScaledSurface surface;
  Draw(Op::AlphaBlend, surface.dc, picture.dc());
  // The second draw reuses the art made by the first, so made stays 1.
  Draw(Op::BitBlt, surface.dc, picture.dc());
  EXPECT_EQ(made, 1);
  // (4,2) is the scaled rectangle's top-left corner, so it holds art pixel (0,0).
  EXPECT_EQ(surface.FineAt(4, 2), ArtPixel(0, 0));
}

TEST(FineArt, AMakerThatFailsOrMisfitsLeavesThePixelsRepeated) {
  // One maker returns no bitmap and the other a 3 × 3 one, which does not match the 4 × 4 that 2 ×
  // 2 needs at scale 2; both must fall back.
  for (const auto& make : std::vector<std::function<HBITMAP()>>{
           [] { return HBITMAP{}; }, [] { return CreateCompatibleBitmap(nullptr, 3, 3); }}) {
    Canvas picture(2, 2);
    picture.At(0, 0) = PicturePixel(0, 0);
    ASSERT_TRUE(SetBitmapFineArt(picture.bitmap(), make, kScale));
    ScaledSurface surface;
    Draw(Op::BitBlt, surface.dc, picture.dc());
    // (5,3) lies in the block of picture pixel (0,0): (5-4)/2 = 0 and (3-2)/2 = 0.
    EXPECT_EQ(surface.FineAt(5, 3), PicturePixel(0, 0));
  }
}

TEST(ScaledSurface, AFillKeepsToTheScaledClip) {
  // At scale 2 this clip is (2,2)-(10,6), which the expected region below uses.
  const RECT clip{1, 1, 5, 3};
  ScaledSurface surface(&clip);
  const RECT all{0, 0, 8, 4};
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  FillRect(surface.dc, &all, brush);
  DeleteObject(brush);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 10 && y >= 2 && y < 6;
      // RGB(10,20,30) appears as 0xFF0A141E: opaque, with red in the third byte.
      EXPECT_EQ(surface.FineAt(x, y), inside ? 0xFF0A141Eu : 0xFF000000u) << x << "," << y;
    }
}

TEST(ScaledSurface, TextIsDrawnAtTheScaleNotRepeated) {
  // A 40 × 20 surface with 80 × 40 scaled pixels and a stride of 40 × 4 bytes.
  std::vector<uint32_t> pixels(40 * 20, 0xFF000000), fine(80 * 40, 0xFF000000);
  HDC dc = glider::core::CreateSurfaceDC(pixels.data(), 40, 20, 40 * 4);
  glider::core::SetSurfaceDCFine(dc, fine.data(), kScale);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT r{2, 2, 38, 18};
  DrawTextW(dc, L"Ag字", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  glider::core::ReleaseSurfaceDC(dc);
  // Each 2 × 2 block stands for one 1x pixel. inked counts blocks with ink at either diagonal
  // corner, and split counts blocks whose four pixels differ; text only repeated from 1x would
  // leave split at 0.
  int inked = 0, split = 0;
  for (int y = 0; y < 40; y += 2)
    for (int x = 0; x < 80; x += 2) {
      const uint32_t a = fine[y * 80 + x], b = fine[y * 80 + x + 1], c = fine[(y + 1) * 80 + x],
                     d = fine[(y + 1) * 80 + x + 1];
      inked += a != 0xFF000000u || d != 0xFF000000u;
      split += a != b || a != c || a != d;
      // The text rectangle (2,2)-(38,18) at scale 2 is (4,4)-(76,36), and nothing may be drawn
      // outside it.
      if (x < 4 || y < 4 || x >= 76 || y >= 36) {
        EXPECT_EQ(a, 0xFF000000u) << "outside the scaled rectangle";
      }
    }
  EXPECT_GT(inked, 10);
  EXPECT_GT(split, inked / 3) << "the text's edges fall inside its scaled pixels";
}

TEST(ScaledSurface, ABitmapMadeForAScaledDcKeepsWhatIsDrawnAtTheScale) {
  for (const int scale : {1, 2}) {
    std::vector<uint32_t> pixels(4 * 4, 0);
    HDC window = glider::core::CreateSurfaceDC(pixels.data(), 4, 4, 4 * 4);
    // The test expects a bitmap made compatible with this DC to carry scaled pixels only when the
    // scale is 2.
    glider::core::SetSurfaceDCScale(window, scale);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 3, 2);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, 3, 2};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    glider::core::PixelView view;
    int fineScale = 0;
    const bool fine = glider::core::GetDCFinePixels(memory, &view, &fineScale);
    EXPECT_EQ(fine, scale == 2) << scale;
    if (fine) {
      EXPECT_EQ(fineScale, 2);
      // 3 × 2 at scale 2 is 6 × 4.
      EXPECT_EQ(view.width, 6);
      EXPECT_EQ(view.height, 4);
      // This is byte 0 of scaled pixel (5,3), the last one; in B,G,R,A order that is blue, which
      // is 3 in RGB(1,2,3).
      EXPECT_EQ(view.top[(3 * view.pitch) + 5 * 4], 3) << "the fill reached the scaled pixels";
    }
    // The old bitmap goes back into the DC before the new one is deleted, since GDI does not
    // delete a bitmap that is selected into a DC.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    glider::core::ReleaseSurfaceDC(window);
  }
}

}  // namespace
