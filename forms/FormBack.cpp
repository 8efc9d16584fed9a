/*
 * Runs the background window, a layered window made with the module's class and title, which drags
 * the login window along when it moves. In the shared-library build, a background picture and an
 * animation are its children, painted off-screen into the layered content. Otherwise the content
 * is the shadow picture itself. Init creates the window if needed and renders it once, and
 * ShowBackground later shows it and places it in the work area.
 */
#include "forms/FormBack.h"

#include "app/GlobalModule.h"
#include "res/ids.h"
#include "ui/ResourceImages.h"
#include "ui/WindowStyles.h"
#include "ui/WorkArea.h"

namespace {

namespace build = glider::build;

constexpr RECT kAnimationBounds{88, 29, 723, 229};
constexpr int kAnimationInterval = 140;

}  // namespace

void CFormBack::CreateBackWindow() {
  CGlobalModule& m = Module();
  Create(m.windowClass, m.title, m.hInstance, nullptr);
  ChangeWindowStyle(window, GWL_STYLE, kFramelessDropped, kTaskbarStyles);
  // The window is always layered, and also topmost when the module's topMost is 1.
  ChangeWindowStyle(window, GWL_EXSTYLE, kToolFrameExStyles,
                    WS_EX_LAYERED | (m.topMost == 1 ? WS_EX_TOPMOST : 0));
}

bool CFormBack::Init() {
  if (!IsWindow(window)) CreateBackWindow();
  // The children exist only in the shared-library build; Paint renders them through RenderLayered.
  if constexpr (build::kBackgroundHasChildren) {
    CGlobalModule& m = Module();
    backImage.SetRect(&bounds);
    backImage.hasAlpha =
        LoadPngResource(m.hInstance, &backImage.picture, glider::res::library::kPngBackground);
    AddControl(&backImage);
    animation.SetRect(&kAnimationBounds);
    animation.LoadFrames(m.hInstance, {});
    animation.postPaint = true;
    animation.frameInterval = kAnimationInterval;
    AddControl(&animation);
  }
  // Only the program's build moves the window to the screen origin on this first render.
  RenderLayered(!build::kBackgroundHasChildren);
  return true;
}

void CFormBack::RenderLayered(bool moveToOrigin) {
  HDC windowDc = GetDC(window);
  HDC memDc = CreateCompatibleDC(windowDc);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // The shadow is the whole content: the window takes its pixels as they are, with no copy to draw on.
  CImage shadow;
  if constexpr (!build::kBackgroundHasChildren) {
    LoadWindowArt(glider::res::program::kPngShadow, &shadow);
  }
  // A loaded shadow is selected directly, and its pixels become the content. Otherwise a blank
  // compatible bitmap is made for the children to paint into, and only that bitmap is deleted
  // afterwards. If the shadow fails to load in the program's build, the content is that blank
  // bitmap.
  HBITMAP bitmap = shadow.IsNull() ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
  HGDIOBJ old = SelectObject(memDc, bitmap != nullptr ? bitmap : static_cast<HBITMAP>(shadow));
  if constexpr (build::kBackgroundHasChildren) {
    for (CKXBaseControl* c : children) c->Paint(memDc);
  }
  POINT origin{0, 0}, source{0, 0};
  SIZE size{width, height};
  // Per-pixel alpha with full constant alpha, so each pixel's own alpha decides its transparency.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A null destination point keeps the window where it is.
  UpdateLayeredWindow(window, windowDc, moveToOrigin ? &origin : nullptr, &size, memDc, &source, 0, &blend,
                      ULW_ALPHA);
  // The old object is selected back before the bitmap is deleted, since GDI does not delete a
  // bitmap that is still selected.
  SelectObject(memDc, old);
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memDc);
  ReleaseDC(window, windowDc);
}

// In the library every repaint goes through the layered content; the position stays.
void CFormBack::Paint(HDC dc) {
  if constexpr (build::kBackgroundHasChildren) {
    RenderLayered(false);
  } else {
    CKXForm::Paint(dc);
  }
}

bool CFormBack::OnLButtonDown(UINT, const POINT*) {
  // The system then moves the window as if it were dragged by its caption.
  SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
  return true;
}

// Keeps the login window's top-left corner on this window's client origin, without activating it
// or changing its size.
void CFormBack::OnMove() {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  SetWindowPos(Module().formLogin.GetHwnd(), nullptr, origin.x, origin.y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
}

LRESULT CFormBack::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero from CKXForm ends the message. Any other value sends it on to DefWindowProcW, and the
  // base's own result is not returned.
  if (CKXForm::HandleMessage(hwnd, message, wParam, lParam) == 0) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CFormBack::ShowBackground(bool keepPosition) {
  CGlobalModule& m = Module();
  // Replaces the tool-window style with an app-window style, so the window appears on the taskbar,
  // and makes it topmost when topMost is 1.
  ChangeWindowStyle(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW,
                    WS_EX_APPWINDOW | (m.topMost == 1 ? WS_EX_TOPMOST : 0));
  RECT client{};
  GetClientRect(window, &client);
  // Where the login window goes, as it lies on this window.
  POINT p = PlaceInWorkArea(WorkAreaOf(window), client.right, client.bottom, CFormLogin::CaptionArea());
  // With keepPosition the computed point is ignored and the window stays where it is.
  UINT flags = SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOSIZE | (keepPosition ? SWP_NOMOVE : 0);
  SetWindowPos(window, m.topMost == 1 ? HWND_TOPMOST : HWND_TOP, p.x, p.y, 0, 0, flags);
  ShowWindow(window, SW_SHOWNORMAL);
}
