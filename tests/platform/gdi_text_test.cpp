// Fonts and DrawTextW: Windows face names resolve through our aliases, and
// text lands where the format flags say.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/gdi/font_info.h"
#include "platform/core/gdi/surface_dc.h"
#include "tests/support/platform/gdi_canvas.h"

namespace {

using glider::test::Canvas;

// Normal weight, default charset and width 0. A negative height asks for the em size and a
// positive one for the cell height, as the CreateFontW test checks. The caller deletes the font.
HFONT Font(int height, const wchar_t* face) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

class FaceAlias : public testing::TestWithParam<const wchar_t*> {};

// Both Chinese face names must resolve to WenQuanYi Zen Hei, so the test needs that font.
// DT_CALCRECT grows the empty rectangle at (10, 20) to the text's size, keeps its left edge, and
// returns the same height it gives the rectangle.
TEST_P(FaceAlias, MeasuresChineseTextWithTheInstalledCjkFont) {
  ASSERT_TRUE(glider::core::FontAliasesLoaded());
  HFONT font = Font(-14, GetParam());
  EXPECT_EQ(glider::core::ResolvedFontFamily(font), "WenQuanYi Zen Hei");
  Canvas canvas(1, 1);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  RECT rect{10, 20, 10, 20};
  const int height = DrawTextW(canvas.dc(), L"官方网站", -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  // Four full-width characters of a 14-pixel em.
  EXPECT_GE(rect.right - rect.left, 4 * 12);
  // Together with the check above, this allows 12 to 16 pixels per character, which is 48 to 64
  // for the four.
  EXPECT_LE(rect.right - rect.left, 4 * 16);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom - rect.top, height);
  EXPECT_GT(height, 12);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceAlias, testing::Values(L"宋体", L"微软雅黑"));

TEST(CreateFontW, PositiveHeightIsTheCellAndNegativeTheEm) {
  Canvas canvas(1, 1);
  auto lineHeight = [&](int height) {
    HFONT font = Font(height, L"宋体");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    RECT rect{};
    const int h = DrawTextW(canvas.dc(), L"字", 1, &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    return h;
  };
  // A cell height of 26 gives a line within 2 pixels of 26. An em of 26 leaves out the internal
  // leading, so its line comes out taller.
  EXPECT_NEAR(lineHeight(26), 26, 2);
  EXPECT_GT(lineHeight(-26), lineHeight(26));
}

// The box around every pixel that differs from the background.
RECT InkBox(Canvas& c, uint32_t background) {
  // Starts inverted, with left at the width and right at -1, so a canvas with no differing pixel
  // gives left >= right, which callers read as nothing drawn. Right and bottom are exclusive,
  // hence x + 1 and y + 1.
  RECT box{c.width(), c.height(), -1, -1};
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.At(x, y) != background) {
        box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
        box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

TEST(DrawTextW, CentresOneLineAndClipsToTheRectangle) {
  for (bool bottomUp : {false, true}) {
    // Both row orders are checked, since the text must land at the same logical place in either.
    // The rectangle 50..150 by 10..50 centres on (100, 30).
    Canvas canvas(200, 60, bottomUp);
    canvas.Fill(0xFF000000);
    HFONT font = Font(-16, L"宋体");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(255, 255, 255));
    RECT rect{50, 10, 150, 50};
    DrawTextW(canvas.dc(), L"充值", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = InkBox(canvas, 0xFF000000);
    ASSERT_LT(ink.left, ink.right) << "nothing drawn";
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3) << bottomUp;
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4) << bottomUp;
    // Text wider than its rectangle stays inside it.
    canvas.Fill(0xFF000000);
    // A 20-pixel rectangle, far narrower than eight characters; DT_LEFT without DT_NOCLIP must
    // keep the ink within 90..110.
    RECT narrow{90, 10, 110, 50};
    DrawTextW(canvas.dc(), L"客服中心客服中心", -1, &narrow, DT_LEFT | DT_SINGLELINE);
    const RECT clipped = InkBox(canvas, 0xFF000000);
    EXPECT_GE(clipped.left, 90);
    EXPECT_LE(clipped.right, 110);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
}

TEST(DrawTextW, MeasuresEachFontAsItsOwnWhateverWasMeasuredBefore) {
  Canvas canvas(1, 1);
  std::map<int, SIZE> first;
  // The heights come in a mixed order. try_emplace stores the first measurement of each height,
  // and every later one must equal it, so no measurement may depend on which font was measured
  // before.
  for (int height : {-14, -20, -14, -26, -20, -14, -26}) {
    HFONT font = Font(height, L"Tahoma");
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    RECT rect{0, 0, 0, 0};
    DrawTextW(canvas.dc(), L"Server 12", -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    auto [it, fresh] = first.try_emplace(height, SIZE{rect.right, rect.bottom});
    EXPECT_EQ(rect.right, it->second.cx) << height;
    EXPECT_EQ(rect.bottom, it->second.cy) << height;
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
  }
  EXPECT_LT(first[-14].cx, first[-20].cx);
  EXPECT_LT(first[-20].cx, first[-26].cx);
}

TEST(DrawTextW, DrawsOnlyWhereTheClipLets) {
  // The two characters, centred on x = 100, reach neither x = 40 nor x = 160, so only the first
  // two clips see any ink.
  const struct {
    RECT clip;
    bool ink;
  } cases[] = {
      {{0, 0, 200, 60}, true}, {{95, 0, 105, 60}, true}, {{0, 0, 40, 60}, false}, {{160, 0, 200, 60}, false}};
  constexpr int kWidth = 200, kHeight = 60;
  for (const auto& c : cases) {
    std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF000000);
    // The row stride is kWidth * 4 bytes for 32-bit pixels.
    HDC dc = glider::core::CreateSurfaceDC(pixels.data(), kWidth, kHeight, kWidth * 4, &c.clip);
    HFONT font = Font(-16, L"宋体");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT rect{50, 10, 150, 50};
    DrawTextW(dc, L"充值", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int left = kWidth, right = -1;
    for (int i = 0; i < kWidth * kHeight; ++i)
      if (pixels[i] != 0xFF000000) left = std::min(left, i % kWidth), right = std::max(right, i % kWidth + 1);
    EXPECT_EQ(left < right, c.ink) << c.clip.left << ".." << c.clip.right;
    if (c.ink) {
      EXPECT_GE(left, c.clip.left);
      EXPECT_LE(right, c.clip.right);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    glider::core::ReleaseSurfaceDC(dc);
  }
}

}  // namespace
