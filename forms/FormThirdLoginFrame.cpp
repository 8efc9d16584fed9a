// The social login window's frame: caption strip, three borders, refresh and close
// buttons and the title, placed for the window's current size.
#include "app/GlobalModule.h"
#include "forms/FormThirdLogin.h"
#include "res/ids.h"

namespace {

namespace ids = glider::res::ids;

// The caption strip's height: the caption picture, the side borders' top edge and twice in
// SmallestSize's height.
constexpr int kCaptionHeight = 30;
constexpr int kBorder = 2;
constexpr int kButtonGap = 3;
// The title's fixed place in the caption; its right edge of 210 is where SmallestSize starts
// counting the buttons.
constexpr RECT kTitleRect{10, 5, 210, 25};
constexpr COLORREF kTitleColor = 0x00FFFFFF;
constexpr int kTitleFontSize = 14;

// Pairs a member pointer with a picture id so InitFrame fills all four frame pictures in one loop;
// both side borders take the same picture.
struct FrameImage {
  CKXImage CFormThirdLogin::*image;
  UINT picture;
};

// In paint order, bottom first.
constexpr FrameImage kImages[] = {
    {&CFormThirdLogin::captionImage, ids::kPngThirdCaption},
    {&CFormThirdLogin::leftBorder, ids::kPngThirdSideBorder},
    {&CFormThirdLogin::rightBorder, ids::kPngThirdSideBorder},
    {&CFormThirdLogin::bottomBorder, ids::kPngThirdBottomBorder},
};

}  // namespace

void CFormThirdLogin::InitFrame() {
  CGlobalModule& m = Module();
  for (const FrameImage& f : kImages) {
    CKXImage& image = this->*f.image;
    image.hasAlpha = LoadPngResource(m.hInstance, &image.picture, f.picture);
    image.transparentMode = true;
    AddControl(&image);
  }
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  // The refresh button passes its hover picture twice, so it has no pressed picture of its own;
  // the close button has one.
  refreshButton.SetImages(m.hInstance, ids::kPngThirdRefresh, ids::kPngThirdRefreshHover,
                          ids::kPngThirdRefreshHover);
  refreshButton.cursor = hand;
  refreshButton.transparentMode = true;
  AddControl(&refreshButton);
  closeButton.SetImages(m.hInstance, ids::kPngThirdClose, ids::kPngThirdCloseHover, ids::kPngThirdClosePressed);
  closeButton.cursor = hand;
  closeButton.transparentMode = true;
  AddControl(&closeButton);
  // The setters redraw into the window before the label is added.
  titleLabel.hwnd = window;
  titleLabel.SetText(L"Thornmere", true);
  titleLabel.SetTextColor(kTitleColor, true);
  titleLabel.SetFontSize(kTitleFontSize, 0, true);
  titleLabel.SetBold(true, true);
  AddControl(&titleLabel);
}

// Worked: with a 20 px refresh and a 24 px close picture, buttons = 20 + 3 + 24 = 47, width = 210
// + 3 + 47 = 260, and height = 2 * 30 + 2 * 2 = 64.
SIZE CFormThirdLogin::SmallestSize() {
  const int buttons = refreshButton.GetImageWidth() + kButtonGap + closeButton.GetImageWidth();
  return SIZE{kTitleRect.right + kButtonGap + buttons, 2 * kCaptionHeight + 2 * kBorder};
}

// Measured from the window's bounds rather than its client rect: the full width at the caption
// height.
RECT CFormThirdLogin::CaptionArea() const { return RECT{0, 0, bounds.right - bounds.left, kCaptionHeight}; }

void CFormThirdLogin::Layout() {
  RECT client{};
  GetClientRect(window, &client);
  const LONG w = client.right - client.left, h = client.bottom - client.top;
  const RECT caption{0, 0, w, kCaptionHeight};
  const RECT left{0, kCaptionHeight, kBorder, h};
  const RECT right{w - kBorder, kCaptionHeight, w, h};
  const RECT bottom{0, h - kBorder, w, h};
  captionImage.SetRect(&caption);
  leftBorder.SetRect(&left);
  rightBorder.SetRect(&right);
  bottomBorder.SetRect(&bottom);
  const int w1 = closeButton.GetImageWidth(), h1 = closeButton.GetImageHeight();
  const int w2 = refreshButton.GetImageWidth(), h2 = refreshButton.GetImageHeight();
  // The buttons sit at the top right, sized by their pictures: at width 400 with a 24 px close and
  // a 20 px refresh picture, close spans 376 to 400 and refresh 353 to 373.
  const RECT close{w - w1, 0, w, h1};
  const RECT refresh{w - w1 - kButtonGap - w2, 0, w - w1 - kButtonGap, h2};
  closeButton.SetRect(&close);
  refreshButton.SetRect(&refresh);
  titleLabel.SetRect(&kTitleRect);
  // The page starts below the caption picture's own height plus 12, inset by the side borders;
  // with a 30 px picture and h 500 it starts at 42, is 456 tall and ends at 498, just above the
  // bottom border.
  const int top = captionImage.GetImageHeight() + 12;
  SetWindowPos(view.m_hWnd, HWND_TOP, kBorder, top, client.right - 2 * kBorder,
               h - captionImage.GetImageHeight() - 14, SWP_SHOWWINDOW);
  // The frame was painted for the old size: paint it again where it now is.
  if (laidOut_.cx != w || laidOut_.cy != h) {
    // laidOut_ starts at -1 by -1, so the first call always repaints.
    laidOut_ = SIZE{w, h};
    InvalidateRect(window, nullptr, FALSE);
  }
}
