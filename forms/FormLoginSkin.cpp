// The login window's skin: frameless colour-keyed window, frame, buttons, status line.
#include <algorithm>

#include "app/GlobalModule.h"
#include "forms/FormLogin.h"
#include "res/ids.h"
#include "ui/WindowStyles.h"

namespace {

namespace ids = glider::res::ids;

// The same COLORREF as the game window's title.
constexpr COLORREF kStatusColor = 0x0000FFFF;
constexpr int kStatusFontSize = 26;
// The same inset is applied to all four sides of the frame picture.
constexpr int kFrameInset = 5;

// rect is the button's fixed place in client coordinates.
struct ButtonSkin {
  CKXButton CFormLogin::*button;
  UINT normal, hover;
  RECT rect;
};

// In the order they are added to the form.
constexpr ButtonSkin kButtons[] = {
    {&CFormLogin::minimizeButton, ids::kPngLoginMin, ids::kPngLoginMinHover, {943, 234, 972, 263}},
    {&CFormLogin::closeButton, ids::kPngLoginClose, ids::kPngLoginCloseHover, {975, 213, 1007, 245}},
    {&CFormLogin::siteButton, ids::kPngLoginSite, ids::kPngLoginSiteHover, {366, 254, 491, 288}},
    {&CFormLogin::payButton, ids::kPngLoginPay, ids::kPngLoginPayHover, {642, 255, 767, 289}},
    {&CFormLogin::serviceButton, ids::kPngLoginService, ids::kPngLoginServiceHover, {780, 255, 904, 289}},
    {&CFormLogin::siteButton2, ids::kPngLoginSite2, ids::kPngLoginSite2Hover, {504, 255, 628, 289}},
};

constexpr RECT kStatusRect{472, 469, 792, 495};

}  // namespace

// The union of the button rects. With the table here, left is 366, top 213, right 1007 and bottom
// 289.
RECT CFormLogin::CaptionArea() {
  RECT area = kButtons[0].rect;
  for (const ButtonSkin& skin : kButtons) {
    area.left = std::min(area.left, skin.rect.left);
    area.top = std::min(area.top, skin.rect.top);
    area.right = std::max(area.right, skin.rect.right);
    area.bottom = std::max(area.bottom, skin.rect.bottom);
  }
  return area;
}

void CFormLogin::InitSkin() {
  CGlobalModule& m = Module();
  ChangeWindowStyle(window, GWL_STYLE, kFramelessDropped, kTaskbarStyles);
  ChangeWindowStyle(window, GWL_EXSTYLE, kToolFrameExStyles, WS_EX_LAYERED | (m.topMost == 1 ? WS_EX_TOPMOST : 0));
  // With LWA_COLORKEY, pixels of kColorKey are not drawn, which leaves those parts of the window
  // transparent.
  SetLayeredWindowAttributes(window, kColorKey, 0, LWA_COLORKEY);

  // The frame covers the whole window, as bounds gives it.
  const RECT frame{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  frameImage.hasAlpha = LoadPngResource(m.hInstance, &frameImage.picture, ids::kPngLoginFrame);
  // Unlike the game window's caption, the login frame is drawn opaque.
  frameImage.transparentMode = false;
  frameImage.stretch = true;
  frameImage.insets = Insets{kFrameInset, kFrameInset, kFrameInset, kFrameInset};
  frameImage.SetRect(&frame);
  AddControl(&frameImage);

  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  for (const ButtonSkin& skin : kButtons) {
    CKXButton& b = this->*skin.button;
    b.SetImages(m.hInstance, skin.normal, skin.hover, skin.hover);
    b.SetRect(&skin.rect);
    b.cursor = hand;
    AddControl(&b);
  }

  statusLabel.SetRect(&kStatusRect);
  statusLabel.SetTextColor(kStatusColor, false);
  statusLabel.SetUnderline(1, false);
  statusLabel.SetFontSize(kStatusFontSize, 0, false);
  statusLabel.cursor = hand;
  AddControl(&statusLabel);
}
