/*
 * Runs the login window: Init creates it owned by the background window, starts the browser on the
 * login address and builds the skin. OnWebNotify takes the user name and game server from
 * addresses the page visits. It turns enter-game and third-party-login addresses into posted
 * messages, and after a load succeeds or fails it lays the window out with or without the retry
 * text. Clicks drag the window, minimise it, ask whether to exit, retry a failed load or open link
 * pages. WM_DESTROY posts the quit message.
 */
#include "forms/FormLogin.h"

#include <json/json.h>

#include "app/GlobalModule.h"
#include "app/LaunchModes.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "browser/PageCall.h"
#include "forms/LinkButtons.h"
#include "forms/PageKeys.h"
#include "util/Processes.h"
#include "util/Text.h"
#include "ui/WindowStyles.h"
#include "ui/WorkArea.h"

CFormLogin::~CFormLogin() = default;

bool CFormLogin::Init() {
  CGlobalModule& m = Module();
  Create(m.windowClass, m.title, m.hInstance, m.formBack.GetHwnd());
  // An installer asks the running client to quit; nothing else is taken from outside.
  ChangeWindowMessageFilterEx(window, WM_CONFIRM_EXIT, MSGFLT_ALLOW, nullptr);
  // The page loads in the web engine's processes while the skin is made here.
  view.CreateBrowser(L"about:blank", window, RECT{-100, -100, -50, -50});
  Subscribe(view.notify, this, &CFormLogin::OnWebNotify);
  view.blockNewWindows = true;
  // Navigation starts before the skin is built, and ShowLayout only runs later, from the load
  // notifications.
  view.Navigate(m.GetLoginUrl(), "");
  InitSkin();
  view.FocusPage();
  return true;
}

// The address is read once for each notification, whatever its code.
void CFormLogin::OnWebNotify(unsigned int code, WebNotifyWord, WebNotifyParam) {
  CGlobalModule& m = Module();
  const std::wstring url = view.GetLastUrl();
  switch (code) {
    case WN_DOCUMENT_COMPLETE:
      m.reporter.SendActiveReport();
      // The first completed document sets the activated mark, and later ones find it already set.
      if (!IsActivated()) SetActivated();
      return;
    case WN_NAVIGATE_ERROR:
      // Once ReloadLoginPage has set returning, load results no longer change the layout.
      if (returning) return;
      // The failing address is kept in the ini file under Error/ErrorUrl.
      WriteIniString(L"Error", L"ErrorUrl", url);
      ShowLayout(true);
      m.formBack.ShowBackground(retrying);
      return;
    case WN_BEFORE_NAVIGATE: {
      size_t at = url.find(L"wd_username=");
      // Everything after the 12-character "wd_username=" becomes the user name; for example,
      // ".../x?wd_username=abc" gives "abc".
      if (at != std::wstring::npos) m.userName = url.substr(at + 12);
      // The server is cleared on every navigation and set again only for an enter-game address
      // with a non-empty wd_server.
      m.gameServer.clear();
      if (url.find(L"wd_entergame=1") != std::wstring::npos) {
        std::wstring server = GetUrlParam(L"wd_server", url);
        if (!server.empty()) m.gameServer = server;
        // The navigation is cancelled and the address kept, and WM_ENTER_GAME is posted so the
        // game is entered after this callback returns.
        view.cancelNavigation = true;
        enterGameUrl = url;
        PostMessageW(window, WM_ENTER_GAME, 0, 0);
      }
      return;
    }
    case WN_NAVIGATE_COMPLETE:
      if (returning) return;
      ShowLayout(false);
      m.formBack.ShowBackground(retrying);
      m.SubmitVersionFileTask();
      return;
    case WN_NAVIGATE_BLOCKED:
      // otype and server_id are kept for GetLoginType and GetServerId, and the address for
      // GetThirdLoginUrl.
      if (url.find(L"wd_thirdlogin") != std::wstring::npos) {
        loginType = GetUrlParam(L"otype", url);
        serverId = GetUrlParam(L"server_id", url);
        view.cancelNavigation = true;
        thirdLoginUrl = url;
        PostMessageW(window, WM_OPEN_THIRD_LOGIN, 0, 0);
      } else {
        OpenInBrowser(url);
      }
      return;
    default:
      return;
  }
}

// On error the view is moved off-screen behind the retry text; otherwise it gets the page's fixed
// rect. The position comes from PlaceInWorkArea and keeps CaptionArea inside the work area.
void CFormLogin::ShowLayout(bool error) {
  CGlobalModule& m = Module();
  ChangeWindowStyle(window, GWL_EXSTYLE, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW | (m.topMost == 1 ? WS_EX_TOPMOST : 0));
  RECT client{};
  GetClientRect(window, &client);
  const RECT work = WorkAreaOf(window);
  if (error) {
    SetWindowPos(view.m_hWnd, nullptr, -100, -100, 50, 50, SWP_NOZORDER | SWP_NOREDRAW);
    ShowErrorText();
  } else {
    SetWindowPos(view.m_hWnd, nullptr, 312, 301, 640, 363, SWP_NOZORDER | SWP_NOREDRAW);
  }
  POINT p = PlaceInWorkArea(work, client.right, client.bottom, CaptionArea());
  // A first showing hides the window before moving it, while a retry leaves it shown and, through
  // SWP_NOMOVE, where it is.
  if (!retrying) ShowWindow(window, SW_HIDE);
  SetWindowPos(window, m.topMost == 1 ? HWND_TOPMOST : HWND_TOP, p.x, p.y, 0, 0,
               SWP_NOSIZE | SWP_NOREDRAW | SWP_SHOWWINDOW | (retrying ? SWP_NOMOVE : 0));
  ShowWindow(window, SW_SHOWNORMAL);
}

void CFormLogin::ShowErrorText() {
  statusLabel.SetText(L"检测到您的网络异常，点击这里重试！", true);
  statusLabel.cursor = LoadCursorW(nullptr, IDC_HAND);
}

// returning is set before Navigate, so this load's notifications do not redo the layout.
void CFormLogin::ReloadLoginPage() {
  returning = true;
  view.Navigate(Module().GetLoginUrl(), "");
}

// The three strings set by the setters go into a JSON object, and the styled text is handed to the
// page through InvokeWebSuperCall.
void CFormLogin::PassThirdLoginResult() {
  Json::Value result(Json::objectValue);
  result["thirdlogin"] = thirdLogin;
  result["loginaccount"] = loginAccount;
  result["gameurl"] = socialGameUrl;
  Json::StyledWriter writer;
  InvokeWebSuperCall(writer.write(result), view);
}

bool CFormLogin::AskToExit() {
  // The message box runs its own message loop, so another WM_CONFIRM_EXIT can arrive while it is
  // open; this guard catches that case.
  if (askingToExit) {
    SetForegroundWindow(window);
    return false;
  }
  askingToExit = true;
  const bool yes = MessageBoxW(window, kConfirmExitText, kPromptCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES;
  askingToExit = false;
  return yes;
}

bool CFormLogin::OnLButtonDown(UINT keyFlags, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  if (c == &frameImage) {
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE + 1, 0);
    return true;
  }
  return c->OnLButtonDown(keyFlags, pt);
}

bool CFormLogin::OnLButtonUp(UINT keyFlags, const POINT* pt) {
  CKXBaseControl* c = ControlAt(pt);
  if (!c) return false;
  c->OnLButtonUp(keyFlags, pt);
  CGlobalModule& m = Module();
  if (c == &minimizeButton) {
    ShowWindow(m.formBack.GetHwnd(), SW_MINIMIZE);  // the owned login window goes with it
  } else if (c == &closeButton) {
    if (AskToExit()) Close();
  } else if (c == &statusLabel) {
    // A retry starts only while the status line holds the error text. The checking text lacks that
    // word, so a click on it does nothing but still returns true.
    if (statusLabel.GetText().find(L"异常") == std::wstring::npos) return true;
    // retrying makes ShowLayout keep the window in place and is passed to the background's
    // ShowBackground.
    retrying = true;
    view.Navigate(m.GetLoginUrl(), "");
    statusLabel.SetText(L"正在检测您的网络环境，请稍后...", true);
    statusLabel.cursor = LoadCursorW(nullptr, IDC_ARROW);
  } else if (!OpenLinkPage(c, {&serviceButton, &payButton, &siteButton, &siteButton2})) {
    return false;
  }
  return true;
}

LRESULT CFormLogin::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero from the base form counts as handled and stops here.
  if (CKXForm::HandleMessage(hwnd, message, wParam, lParam) == 0) return 0;
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CONFIRM_EXIT:
      // Yes posts the quit message and closes; WM_DESTROY then posts it once more.
      if (AskToExit()) {
        PostQuitMessage(0);
        Close();
      }
      return 0;
    case WM_EXIT_APP:
      Close();
      return 0;
    case WM_THIRD_LOGIN_DONE:
      PassThirdLoginResult();
      return 0;
    case WM_UPGRADE_PROGRESS:
      Module().OnUpgradeProgress(wParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Keys go to the page. Left and right presses move the background window to this window's client
// origin, and mouse messages are never used up here.
bool CFormLogin::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return PassKeyToPage(view, msg);
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    SetWindowPos(Module().formBack.GetHwnd(), nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE);
  }
  return false;
}
