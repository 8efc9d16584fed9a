/*
 * One window procedure serves every top-level form of the client. It first handles three client
 * messages, whichever form window receives them. It then routes all other messages to the form
 * whose window handle matches, falling back to DefWindowProcW. The game form's WM_DESTROY takes
 * its own path: the form sees the message, is detached from the module and handed to
 * RetireGameForm, and the login and background windows come back. RegisterWindowClass installs
 * this procedure under the module's class name, so every form created with that class lands here.
 */
#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "forms/FormThirdLogin.h"
#include "platform/winresource.h"
#include "res/ids.h"

namespace {

// Creates a 1250x700 game form that loads the login form's enter-game URL and fills the work area,
// then hides the login and background windows.
void EnterGame(CGlobalModule& m) {
  // A stored game whose window is already gone does not count as running, so a new form is
  // created.
  if (m.formGame && IsWindow(m.formGame->GetHwnd())) {
    // One game at a time: a second request brings the running game forward.
    m.formGame->RestoreAndActivate();
    return;
  }
  m.formGame = new CFormGame();
  RECT bounds{0, 0, 1250, 700};
  m.formGame->SetRect(&bounds);
  m.formGame->Init(m.formLogin.GetEnterGameUrl().c_str());
  m.formGame->FillWorkArea();
  ShowWindow(m.formLogin.GetHwnd(), SW_HIDE);
  ShowWindow(m.formBack.GetHwnd(), SW_HIDE);
}

// Keeps at most one social login form: an existing one is closed and deleted before its 800x600
// replacement loads the login form's social login URL.
void OpenThirdLogin(CGlobalModule& m) {
  if (m.formThirdLogin) {
    // SendMessageW returns only after the form's handler has run, which is why deleting it on the
    // next line follows the close.
    SendMessageW(m.formThirdLogin->GetHwnd(), WM_CLOSE_THIRD_LOGIN, 0, 0);
    delete m.formThirdLogin;  // its window is gone now
  }
  m.formThirdLogin = new CFormThirdLogin();
  RECT bounds{0, 0, 800, 600};
  m.formThirdLogin->SetRect(&bounds);
  m.formThirdLogin->Init(m.formLogin.GetThirdLoginUrl().c_str());
  m.formThirdLogin->ShowAndLayout();
}

// The form is not deleted here because this call runs inside its own window's destruction.
// Clearing formGame first makes EnterGame and later routing treat the game as gone. RetireGameForm
// defers the delete until the message loop next takes a message.
LRESULT GameDestroyed(CGlobalModule& m, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CFormGame* game = m.formGame;
  game->HandleMessage(hwnd, msg, wParam, lParam);
  m.formGame = nullptr;
  m.RetireGameForm(game);
  m.formLogin.ReloadLoginPage();
  HWND back = m.formBack.GetHwnd();
  HWND login = m.formLogin.GetHwnd();
  // Without SWP_NOZORDER and with no insert-after window, this shows the background and raises it
  // to the top, before the login window is shown over it.
  SetWindowPos(back, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(back, SW_SHOWNA);
  ShowWindow(login, SW_SHOWNA);
  SetForegroundWindow(login);
  m.formLogin.RedrawControls();
  return 0;
}

}  // namespace

LRESULT AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CGlobalModule& m = Module();
  if (msg == WM_ENTER_GAME) {
    EnterGame(m);
    return 0;
  }
  // Unlike the other two client messages, this one does not return, so it also goes on to the
  // routing below.
  if (msg == WM_OPEN_THIRD_LOGIN) OpenThirdLogin(m);
  if (msg == WM_USAGE_PROBED) {
    m.reporter.OnProbed();
    return 0;
  }

  // The game and social login forms are heap objects that may be absent, so their pointers are
  // tested; the other three forms are members of the module.
  if (m.formThirdLogin && hwnd == m.formThirdLogin->GetHwnd())
    return m.formThirdLogin->HandleMessage(hwnd, msg, wParam, lParam);
  if (hwnd == m.formBack.GetHwnd()) return m.formBack.HandleMessage(hwnd, msg, wParam, lParam);
  if (hwnd == m.formLogin.GetHwnd()) return m.formLogin.HandleMessage(hwnd, msg, wParam, lParam);
  if (hwnd == m.formUpgrade.GetHwnd()) return m.formUpgrade.HandleMessage(hwnd, msg, wParam, lParam);
  if (m.formGame && hwnd == m.formGame->GetHwnd()) {
    if (msg != WM_DESTROY) return m.formGame->HandleMessage(hwnd, msg, wParam, lParam);
    return GameDestroyed(m, hwnd, msg, wParam, lParam);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

ATOM RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = AppWindowProc;
  wc.hInstance = instance;
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(glider::res::ids::kIconAppIcon));
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one is the Win32 convention for a class background brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = Module().windowClass;
  return RegisterClassExW(&wc);
}
