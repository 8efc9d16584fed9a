/*
 * Runs the game window: Init creates it, loads the caption bar, buttons, logo and title from PNG
 * resources through two tables, then creates the browser view and navigates it to the given
 * address. LayoutControls puts the bar across the top, lines the buttons up from the right edge by
 * the placement table and gives the browser the rest of the client area. FillWorkArea and
 * ShowWindowed resize the window and then call it, and SwitchSize picks between them from
 * fillsWorkArea. Clicks on the bar drag or resize the window, clicks on buttons run their actions,
 * and PreTranslateMessage hands key and mouse input to the page.
 */
#include "forms/FormGame.h"

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "browser/PageCall.h"
#include "forms/LinkButtons.h"
#include "lib/BuildSwitches.h"
#include "platform/shellapi.h"
#include "res/ids.h"
#include "util/Processes.h"
#include "ui/WindowStyles.h"
#include "ui/WorkArea.h"

namespace {

namespace ids = glider::res::ids;

// COLORREF is laid out as 0x00BBGGRR, so this is full red and green with no blue, which shows as
// yellow.
constexpr COLORREF kTitleColor = 0x0000FFFF;
constexpr int kButtonGap = 5;
// Placed before the menu button only; kButtonGap separates the link buttons from each other.
constexpr int kMenuGap = 20;

// The pointer to member lets one loop in Init reach each button field; the hover picture is also
// used for the pressed state.
struct ButtonSkin {
  CKXButton CFormGame::*button;
  UINT normal, hover;
};

// In the order they are added to the form.
constexpr ButtonSkin kButtons[] = {
    {&CFormGame::minimizeButton, ids::kPngGameMin, ids::kPngGameMinHover},
    {&CFormGame::closeButton, ids::kPngGameClose, ids::kPngGameCloseHover},
    {&CFormGame::maxButton, ids::kPngGameMax, ids::kPngGameMaxHover},
    {&CFormGame::trayButton, ids::kPngGameTray, ids::kPngGameTrayHover},
    {&CFormGame::menuButton, ids::kPngGameMenu, ids::kPngGameMenuHover},
    {&CFormGame::siteButton, ids::kPngGameSite, ids::kPngGameSiteHover},
    {&CFormGame::siteButton2, ids::kPngGameSite2, ids::kPngGameSite2Hover},
    {&CFormGame::payButton, ids::kPngGamePay, ids::kPngGamePayHover},
    {&CFormGame::serviceButton, ids::kPngGameService, ids::kPngGameServiceHover},
};

// gapBefore is taken off the running right edge before the button is placed, and top is the
// button's offset from the top of the bar.
struct Placement {
  CKXButton CFormGame::*button;
  int gapBefore;
  int top;
};

// From the right edge leftwards.
constexpr Placement kRightToLeft[] = {
    {&CFormGame::closeButton, 0, 1},          {&CFormGame::maxButton, 0, 1},
    {&CFormGame::minimizeButton, 0, 1},       {&CFormGame::trayButton, 0, 1},
    {&CFormGame::menuButton, kMenuGap, 5},    {&CFormGame::serviceButton, kButtonGap, 5},
    {&CFormGame::siteButton, kButtonGap, 5},  {&CFormGame::siteButton2, kButtonGap, 5},
    {&CFormGame::payButton, kButtonGap, 5},
};

// hasAlpha keeps LoadPngResource's result, and the picture is stretched to whatever rect
// LayoutControls gives it later.
void LoadImageControl(CKXForm& form, CKXImage& image, UINT id) {
  image.hasAlpha = LoadPngResource(Module().hInstance, &image.picture, id);
  image.transparentMode = true;
  image.stretch = true;
  form.AddControl(&image);
}

}  // namespace

// A game window closed while its cache is being cleared leaves no thread behind.
CFormGame::~CFormGame() { EndCacheThread(); }

// A null url becomes an empty address. Always returns true; the browser starts on about:blank at a
// fixed rect until LayoutControls moves it under the bar.
bool CFormGame::Init(const wchar_t* url) {
  CGlobalModule& m = Module();
  address = url ? url : L"";
  Create(m.windowClass, m.title, m.hInstance, nullptr);
  ChangeWindowStyle(window, GWL_STYLE, kSystemFrameDropped, kTaskbarStyles);

  LoadImageControl(*this, frameImage, ids::kPngGameCaption);
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  for (const ButtonSkin& skin : kButtons) {
    CKXButton& b = this->*skin.button;
    b.SetImages(m.hInstance, skin.normal, skin.hover, skin.hover);
    b.cursor = hand;
    // Only the size button has checked pictures. It starts unchecked to match fillsWorkArea's
    // initial false, and SwitchSize later sets it to the state being left.
    if (&b == &maxButton) {
      LoadPngResource(m.hInstance, &b.checkedImage, ids::kPngGameMaxChecked);
      LoadPngResource(m.hInstance, &b.checkedHoverImage, ids::kPngGameMaxCheckedHover);
      LoadPngResource(m.hInstance, &b.checkedPressedImage, ids::kPngGameMaxCheckedHover);
      b.SetChecked(false);
    }
    AddControl(&b);
  }
  LoadImageControl(*this, logoImage, ids::kPngGameLogo);
  // Repainted at once, so the label needs its window before it joins the form.
  titleLabel.hwnd = window;
  // The title keeps the place the layout gives it: a longer page title is shortened there
  // with "...", and a repaint of that place covers whatever the title drew before.
  titleLabel.SetAutoWidth(false, 0);
  titleLabel.SetText(L"Thornmere", true);
  titleLabel.SetTextColor(kTitleColor, true);
  AddControl(&titleLabel);

  view.CreateBrowser(L"about:blank", window, RECT{308, 170, 910, 547});
  // Subscribed before Navigate, so the first navigation's notifications already reach OnWebNotify.
  Subscribe(view.notify, this, &CFormGame::OnWebNotify);
  view.blockNewWindows = true;
  view.Navigate(address, "");
  return true;
}

// True only for Yes; MB_DEFBUTTON2 makes No the default, so pressing Enter does not quit.
bool CFormGame::ConfirmExit() {
  return MessageBoxW(window, L"正在游戏中，确认退出？", kPromptCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// Returns false when there is no live window. LayoutControls runs after SetWindowPos because it
// reads the new client rect, and fillsWorkArea is set last.
bool CFormGame::FillWorkArea() {
  if (!IsWindow(window)) return false;
  const RECT work = WorkAreaOf(window);
  SetWindowPos(window, HWND_TOP, work.left, work.top, work.right - work.left, work.bottom - work.top, SWP_SHOWWINDOW);
  LayoutControls();
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  fillsWorkArea = true;
  return true;
}

// Returns false when there is no live window. Clearing fillsWorkArea lets the title bar drag the
// window again.
bool CFormGame::ShowWindowed() {
  if (!IsWindow(window)) return false;
  // The title bar holds every button: it stays in view, so the size is kept within the work area.
  PlaceAtBoundsCentered(RECT{0, 0, bounds.right - bounds.left, frameImage.GetImageHeight()}, true);
  LayoutControls();
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  fillsWorkArea = false;
  return true;
}

// The check mark follows the state being left: while the window fills the work area, fillsWorkArea
// is true, the button is checked and ShowWindowed runs; otherwise it is unchecked and FillWorkArea
// runs.
void CFormGame::SwitchSize() {
  maxButton.SetChecked(fillsWorkArea);
  if (fillsWorkArea)
    ShowWindowed();
  else
    FillWorkArea();
}

// For example, with a client width of 1000 and 30-pixel buttons, close takes 970–1000, size
// 940–970, minimise 910–940 and tray 880–910. The menu button then ends at 880 − 20 = 860, and
// each link button ends 5 pixels left of the one before it.
void CFormGame::LayoutControls() {
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  // The bar's height is the caption picture's own height, and the browser starts just below it.
  const int bar = frameImage.GetImageHeight();
  const RECT frame{0, 0, w, bar};
  frameImage.SetRect(&frame);

  int right = w;
  for (const Placement& p : kRightToLeft) {
    CKXButton& b = this->*p.button;
    right -= p.gapBefore;
    const RECT r{right - b.GetImageWidth(), p.top, right, p.top + b.GetImageHeight()};
    b.SetRect(&r);
    // The next button is placed from this one's left edge.
    right = r.left;
  }

  const RECT logo{5, 2, 5 + logoImage.GetImageWidth(), logoImage.GetImageHeight()};
  logoImage.SetRect(&logo);
  // The title gets a fixed 300 by 20 box starting 10 pixels after the logo, which
  // SetAutoWidth(false) in Init keeps.
  const RECT title{logo.right + 10, 5, logo.right + 310, 25};
  titleLabel.SetRect(&title);

  SetWindowPos(view.m_hWnd, nullptr, 0, bar, w, h - bar, SWP_NOZORDER | SWP_SHOWWINDOW);
  UpdateWindow(window);
}

// Forwards to the free function of the same name, applied to this window's view.
bool CFormGame::CallPageFunction(const wchar_t* name, int first, int second) {
  return ::CallPageFunction(view, name, first, second);
}

void CFormGame::OnWebNotify(unsigned int code, WebNotifyWord, WebNotifyParam lParam) {
  switch (code) {
    case WN_BEFORE_NAVIGATE:
      // Closed once the view's event has returned: the view must not be destroyed
      // from inside its own navigation callback.
      if (view.GetLastUrl().find(L"wd_returnlogin=1") != std::wstring::npos)
        PostMessageW(window, kCloseNow, 0, 0);
      return;
    case WN_TITLE_CHANGE:
      // For this notification, lParam carries the new page title as a wide string.
      titleLabel.SetText(reinterpret_cast<const wchar_t*>(lParam), true);
      return;
    case WN_NAVIGATE_BLOCKED:
      // The build switch picks one of the two ways of opening the blocked address at compile time.
      if constexpr (glider::build::kOutsideAddressFirst) {
        OpenAddressThenIexplore(view.GetLastUrl(), SW_SHOW);
      } else {
        OpenInBrowser(view.GetLastUrl());
      }
      return;
    default:
      return;
  }
}

// Returns false when no control is under the point. Presses on the bar or title are used up here
// and never reach the controls.
bool CFormGame::OnLButtonDown(UINT keyFlags, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  if (c == &frameImage || c == &titleLabel) {
    // The title bar drags only a window that does not cover the work area.
    if (!fillsWorkArea) SendMessageW(window, WM_SYSCOMMAND, SC_MOVE + 1, 0);
    return true;
  }
  // Any other control handles the press itself.
  return c->OnLButtonDown(keyFlags, pt);
}

// The control gets the release before the action runs. The result is false when exit is declined,
// for the tray button, and for a control that is none of these buttons and that OpenLinkPage does
// not accept.
bool CFormGame::OnLButtonUp(UINT keyFlags, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  c->OnLButtonUp(keyFlags, pt);
  if (c == &minimizeButton) {
    ShowWindow(window, SW_MINIMIZE);
  } else if (c == &maxButton) {
    SwitchSize();
  } else if (c == &closeButton) {
    if (!ConfirmExit()) return false;
    Close();
  } else if (c == &menuButton) {
    ShowPageMenu();
  } else if (c == &trayButton) {
    HideToTray();
    return false;
  } else if (!OpenLinkPage(c, {&serviceButton, &payButton, &siteButton, &siteButton2})) {
    return false;
  }
  return true;
}

// Unlike dragging, a double click on the bar switches size even while the window fills the work
// area.
bool CFormGame::OnLButtonDblClk(UINT, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (c != &frameImage && c != &titleLabel) return false;
  SwitchSize();
  return true;
}

void CFormGame::OnActivate() { LayoutControls(); }

// WM_CLOSE and kCloseNow are handled before the base form sees them. After that, a zero from the
// base counts as handled, and the window's own messages come next.
LRESULT CFormGame::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // The game asks before it closes; the base handling would close at once.
    if (MessageBoxW(window, kConfirmExitText, kPromptCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES) Close();
    return 0;
  }
  // Posted from OnWebNotify, so the close happens without a question, once the view's callback has
  // returned.
  if (message == kCloseNow) {
    Close();
    return 0;
  }
  if (CKXForm::HandleMessage(hwnd, message, wParam, lParam) == 0) return 0;
  if (message == WM_CACHE_CLEARED) {
    OnCacheCleared();
    return 0;
  }
  if (message == WM_TRAY_NOTIFY) {
    OnTrayNotify(static_cast<UINT>(lParam));
    return 0;
  }
  if (message == WM_DESTROY) {
    // No icon outlives its window.
    RemoveTrayIcon();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Key messages always go to the view, and messages that are neither key nor mouse messages are not
// taken. Mouse messages reach the page functions only when kGameMouseCallsPage is set.
bool CFormGame::PreTranslateMessage(MSG* msg) {
  UINT m = msg->message;
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return view.PreTranslateMessage(msg) != FALSE;
  if (m < WM_MOUSEFIRST || m > WM_MOUSELAST) return false;
  // The library's game page gets its mouse input as it is.
  if constexpr (!glider::build::kGameMouseCallsPage) return view.PreTranslateMessage(msg) != FALSE;
  // Client coordinates taken from the low and high words of lParam.
  int x = LOWORD(static_cast<uintptr_t>(msg->lParam));
  int y = HIWORD(static_cast<uintptr_t>(msg->lParam));
  if (m == WM_RBUTTONDOWN || m == WM_RBUTTONUP) {
    // The page sees the right button only through its two functions.
    CallPageFunction(m == WM_RBUTTONDOWN ? L"jjssyyllDown" : L"jjssyyllUp", x, y);
    return true;
  }
  // firstClickDone is set only here and never cleared, so this page call runs once per window
  // object; the press itself still goes on to the view.
  if (m == WM_LBUTTONDOWN && !firstClickDone) {
    firstClickDone = true;
    CallPageFunction(L"7A0E52B9C61F03E8A4D7B250C9E1", 0, 0);
  }
  return view.PreTranslateMessage(msg) != FALSE;
}
