/*
 * Runs the third-party login window: Init creates a round-cornered window with its own frame and
 * creates the browser. It subscribes to the view's notifications and the bridge's calls, then
 * navigates to the given address. ShowAndLayout centres and shows the window, and every mouse move
 * hit-tests the sizing edges and lays it out again. The page reaches the client through the bridge
 * that WN_GET_EXTERNAL hands out, and its calls go on to DispatchSuperCall. The window closes from
 * its close button or a posted WM_CLOSE_THIRD_LOGIN.
 */
#include "forms/FormThirdLogin.h"

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/PageKeys.h"
#include "forms/ThirdLoginCompletion.h"
#include "lib/BuildSwitches.h"
#include "platform/shellapi.h"
#include "util/Processes.h"
#include "ui/WindowStyles.h"

namespace {

// Whatever the social page calls itself, the caption names the way of logging in.
constexpr wchar_t kCaptionText[] = L"其它方式";

}  // namespace

CFormThirdLogin::~CFormThirdLogin() = default;

// A null url becomes an empty address. roundCorners is set before UpdateRegion, so the region is
// built with rounded corners.
bool CFormThirdLogin::Init(const wchar_t* url) {
  CGlobalModule& m = Module();
  address = url ? url : L"";
  Create(m.windowClass, m.title, m.hInstance, nullptr);
  ChangeWindowStyle(window, GWL_STYLE, kSystemFrameDropped, kTaskbarStyles | 0x0008);
  roundCorners = true;
  UpdateRegion();
  InitFrame();
  view.CreateBrowser(L"about:blank", window, RECT{0, 0, 1, 1});
  Subscribe(view.notify, this, &CFormThirdLogin::OnWebNotify);
  Subscribe(bridge.notify, this, &CFormThirdLogin::OnSuperCall);
  view.blockNewWindows = true;
  view.Navigate(address, "");
  return true;
}

bool CFormThirdLogin::ShowAndLayout() {
  if (!IsWindow(window)) return false;
  PlaceAtBoundsCentered(CaptionArea(), false);
  Layout();
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return true;
}

void CFormThirdLogin::OnWebNotify(unsigned int code, WebNotifyWord wParam, WebNotifyParam) {
  switch (code) {
    case WN_GET_EXTERNAL:
      // wParam points to the slot for the page's external object, and a null pointer is skipped.
      if (wParam) *reinterpret_cast<IDispatch**>(wParam) = &bridge;
      return;
    case WN_TITLE_CHANGE:
      // The page's own title is ignored.
      titleLabel.SetText(kCaptionText, true);
      return;
    case WN_NAVIGATE_BLOCKED: {
      std::wstring address = view.GetLastUrl();
      if constexpr (glider::build::kOutsideAddressFirst) {
        OpenAddressThenIexplore(address, SW_SHOWNORMAL);
      } else {
        OpenInBrowser(address);
      }
      return;
    }
    default:
      return;
  }
}

// A null wParam becomes empty text, and the code is passed on as an int.
void CFormThirdLogin::OnSuperCall(unsigned int code, WebNotifyWord wParam, WebNotifyParam) {
  std::wstring text = wParam ? reinterpret_cast<const wchar_t*>(wParam) : L"";
  DispatchSuperCall(static_cast<int>(code), text);
}

// The base handling runs first, and its result is returned after the sizing hit-test and layout.
bool CFormThirdLogin::OnMouseMove(UINT keyFlags, const POINT* pt) {
  bool result = CKXForm::OnMouseMove(keyFlags, pt);
  SizingHitTest(pt, false);
  Layout();
  return result;
}

bool CFormThirdLogin::OnLButtonDown(UINT keyFlags, const POINT* pt) {
  // A press on a sizing edge is used up before any control is looked up.
  if (SizingHitTest(pt, true)) return true;
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  if (c == &captionImage || c == &titleLabel) {
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE + 1, 0);
    return true;
  }
  return c->OnLButtonDown(keyFlags, pt);
}

bool CFormThirdLogin::OnLButtonUp(UINT keyFlags, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  c->OnLButtonUp(keyFlags, pt);
  if (c == &closeButton) {
    Close();
    return true;
  }
  if (c == &refreshButton) {
    view.Refresh();
    return true;
  }
  return false;
}

LRESULT CFormThirdLogin::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CKXForm::HandleMessage(hwnd, message, wParam, lParam) == 0) return 0;
  if (message == WM_CLOSE_THIRD_LOGIN) {
    Close();
    return 0;
  }
  // The smallest size the user can drag the window to comes from SmallestSize.
  if (message == WM_GETMINMAXINFO) {
    const SIZE smallest = SmallestSize();
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{smallest.cx, smallest.cy};
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Only key messages are passed on to the page; everything else is left alone.
bool CFormThirdLogin::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  return PassKeyToPage(view, msg);
}
