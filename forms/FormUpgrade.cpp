/*
 * Shows the upgrade download's progress in a small window of fixed size. ShowProgress creates and
 * styles the window on its first call, shows it without activating it whenever it is hidden, and
 * rewrites the label with the percent on every call. Paint fills the panel colour before the base
 * class draws the label over it.
 */
#include "forms/FormUpgrade.h"

#include <string>

#include "app/GlobalModule.h"
#include "ui/WindowStyles.h"

namespace {

constexpr RECT kBounds{0, 0, 360, 72};
constexpr RECT kTextRect{20, 0, 340, 72};
constexpr COLORREF kBackColor = RGB(20, 28, 48);
constexpr COLORREF kTextColor = RGB(240, 220, 160);
constexpr int kFontSize = 14;

}  // namespace

void CFormUpgrade::Paint(HDC dc) {
  HBRUSH back = CreateSolidBrush(kBackColor);
  FillRect(dc, &kBounds, back);
  DeleteObject(back);
  CKXForm::Paint(dc);
}

void CFormUpgrade::ShowProgress(int percent) {
  if (!IsWindow(window)) {
    CGlobalModule& m = Module();
    bounds = kBounds;
    Create(m.windowClass, m.title, m.hInstance, nullptr);
    SetWindowTextW(window, L"正在升级");
    ChangeWindowStyle(window, GWL_STYLE, kFramelessDropped, kTaskbarStyles);
    ChangeWindowStyle(window, GWL_EXSTYLE, kToolFrameExStyles, WS_EX_TOPMOST);
    progressLabel.SetRect(&kTextRect);
    // The label's back colour matches the panel that Paint fills.
    progressLabel.SetBackColor(kBackColor, true);
    progressLabel.SetTextColor(kTextColor, false);
    progressLabel.SetFontSize(kFontSize, 0, false);
    progressLabel.SetFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    AddControl(&progressLabel);
  }
  if (!IsWindowVisible(window)) ShowCentered(SW_SHOWNOACTIVATE);
  const std::wstring text = L"正在下载新版本，已完成 " + std::to_wstring(percent) + L"%";
  progressLabel.SetText(text.c_str(), true);
}
