// Window routing of a running client on the headless driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "forms/FormThirdLogin.h"
#include "platform/headless/headless_driver.h"
#include "platform/headless/headless_web.h"
#include "tests/support/client_fixture.h"

using glider::headless::Driver;
using glider::headless::PostFromOtherProcess;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

// Snapshot of the client's four top-level handles; game and third are null when those forms are
// not open.
struct Windows {
  HWND back = nullptr, login = nullptr, game = nullptr, third = nullptr;
};

Windows Read(CGlobalModule& m) {
  Windows w;
  // Read on the user-interface thread, where formGame and formThirdLogin are created and
  // destroyed.
  OnUi([&] {
    w.back = m.formBack.GetHwnd();
    w.login = m.formLogin.GetHwnd();
    w.game = m.formGame ? m.formGame->GetHwnd() : nullptr;
    w.third = m.formThirdLogin ? m.formThirdLogin->GetHwnd() : nullptr;
  });
  return w;
}

bool Visible(HWND h) {
  bool v = false;
  OnUi([&] { v = IsWindowVisible(h); });
  return v;
}

RECT RectOf(HWND h) {
  RECT r{};
  OnUi([&] { GetWindowRect(h, &r); });
  return r;
}

class RoutingFlow : public testing::Test {
 protected:
  void SetUp() override {
    Driver().SetWorkArea({0, 0, 1920, 1040});
    // With no answerer, each message box stays open until the test calls AnswerMessageBox, so the
    // tests can count and inspect open boxes.
    Driver().SetMessageBoxAnswerer(nullptr);
    module = MakeModule();
  }
  void TearDown() override { Driver().SetMessageBoxAnswerer(nullptr); }
  // Waits only for the login window to exist, not for its page to load.
  bool Started() {
    return WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); });
  }
  TempHome home;
  std::unique_ptr<CGlobalModule> module;
};

TEST_F(RoutingFlow, NormalStartParksBothWindowsOffScreenUntilThePageHasLoaded) {
  // Holds the loads of every new view so the parked state can be checked; released after RunClient
  // so later tests load normally.
  glider::headless::HoldNewViews(true);
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    for (HWND h : {w.back, w.login}) {
      RECT r = RectOf(h);
      // Both windows are visible but parked at (−2000, −2000) at their full 1084 width until the
      // page loads.
      EXPECT_EQ(r.left, -2000);
      EXPECT_EQ(r.top, -2000);
      EXPECT_EQ(r.right - r.left, 1084);
      EXPECT_TRUE(Visible(h));
    }
    OnUi([&] {
      EXPECT_EQ(GetWindow(w.login, GW_OWNER), w.back);
      // As a tool window owned by the background window, the login window has no taskbar button of
      // its own; the background window, checked below, is not a tool window.
      EXPECT_TRUE(GetWindowLongW(w.login, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
      wchar_t text[32];
      GetWindowTextW(w.login, text, 32);
      EXPECT_STREQ(text, L"Thornmere");
    });
    // The page's first navigation brings both windows into the middle of the work area.
    OnUi([&] {
      auto* view = glider::headless::FindWebView(module->formLogin.view.m_hWnd);
      ASSERT_NE(view, nullptr);
      // Releasing the hold and resuming the view lets its first navigation run, which is what
      // moves both windows.
      view->HoldLoads(false);
      view->Resume();
    });
    // 418 is (1920 − 1084) / 2; with the 685 height the placement test checks, (1040 − 685) / 2 =
    // 177.5 gives the top of 177.
    ASSERT_TRUE(WaitUntil([&] { return RectOf(w.login).left == 418; }));
    EXPECT_EQ(RectOf(w.login).top, 177);
    EXPECT_EQ(RectOf(w.back).left, 418);
    OnUi([&] { EXPECT_FALSE(GetWindowLongW(w.back, GWL_EXSTYLE) & WS_EX_TOOLWINDOW); });
    PostMessageW(w.login, WM_EXIT_APP, 0, 0);
  });
  glider::headless::HoldNewViews(false);
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, EnteringTheGameFromAnyWindowCoversTheWorkAreaAndLeavingItBringsTheLoginBack) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    PostMessageW(w.back, WM_ENTER_GAME, 0, 0);  // any of the client's windows will do
    ASSERT_TRUE(WaitUntil([&] { return module->formGame != nullptr; }));
    Windows in = Read(*module);
    RECT r = RectOf(in.game);
    // The game takes exactly the 1920 × 1040 work area set in SetUp, and both login windows are
    // hidden.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1920);
    EXPECT_EQ(r.bottom, 1040);
    EXPECT_TRUE(Visible(in.game));
    EXPECT_FALSE(Visible(w.login));
    EXPECT_FALSE(Visible(w.back));

    // A second request brings the running game forward instead of opening another.
    OnUi([&] { ShowWindow(in.game, SW_MINIMIZE); });
    PostMessageW(w.login, WM_ENTER_GAME, 0, 0);
    // The minimized game is restored and brought to the foreground, and Read returns the same
    // handle, so no second game form was made.
    ASSERT_TRUE(WaitUntil([&] { return !IsIconic(in.game) && GetForegroundWindow() == in.game; }));
    EXPECT_EQ(Read(*module).game, in.game);

    // Watch the background window's activation while the game closes.
    static std::vector<UINT>* activations;
    // Both are static because the replacement procedure is a capture-less lambda turned into a
    // plain function pointer by unary plus, and so cannot capture seen or the old procedure.
    static WNDPROC original;
    std::vector<UINT> seen;
    activations = &seen;
    OnUi([&] {
      original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w.back, GWLP_WNDPROC));
      SetWindowLongPtrW(w.back, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          // Records the state of each WM_ACTIVATE and passes every message on to
                          // the original procedure.
                          if (m == WM_ACTIVATE) activations->push_back(LOWORD(wp));
                          return original(h, m, wp, lp);
                        }));
      // Read runs right after without waiting, so the return to the login window has to be
      // complete when DestroyWindow returns.
      DestroyWindow(in.game);
    });
    EXPECT_EQ(Read(*module).game, nullptr);
    EXPECT_TRUE(Visible(w.back));
    EXPECT_TRUE(Visible(w.login));
    OnUi([&] { EXPECT_EQ(GetForegroundWindow(), w.login); });
    // The background window is shown again but never activated: the foreground goes straight to
    // the login window, and formLogin.returning is set.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WA_ACTIVE)), 0);
    EXPECT_TRUE(module->formLogin.returning);
    // The original procedure is put back before the client exits, so the window is destroyed
    // through it.
    OnUi([&] { SetWindowLongPtrW(w.back, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original)); });
    PostMessageW(w.login, WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, ASecondSocialLoginClosesTheFirstWindowBeforeTheNewOneIsShown) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    PostMessageW(w.login, WM_OPEN_THIRD_LOGIN, 0, 0);
    ASSERT_TRUE(WaitUntil(
        [&] { return module->formThirdLogin && IsWindowVisible(module->formThirdLogin->GetHwnd()); }));
    HWND first = Read(*module).third;
    RECT r = RectOf(first);
    // 560 is (1920 − 800) / 2, the 800-wide social-login window centred horizontally in the work
    // area.
    EXPECT_EQ(r.left, 560);
    EXPECT_EQ(r.top, 220);
    EXPECT_EQ(r.right - r.left, 800);

    // Posting the request to the open social-login window starts a second one; by the time the new
    // form is current, the first window is already destroyed.
    PostMessageW(first, WM_OPEN_THIRD_LOGIN, 0, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return module->formThirdLogin && module->formThirdLogin->GetHwnd() != first; }));
    HWND second = Read(*module).third;
    OnUi([&] {
      EXPECT_FALSE(IsWindow(first));
      EXPECT_TRUE(IsWindowVisible(second));
    });
    PostMessageW(second, WM_CLOSE_THIRD_LOGIN, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(second); }));
    PostMessageW(w.login, WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, ConfirmExitAnsweredNoChangesNothingAndYesEndsEvenDuringAGame) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    PostMessageW(w.login, WM_ENTER_GAME, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return module->formGame != nullptr; }));

    PostMessageW(w.login, WM_CONFIRM_EXIT, 0, 0);
    // The driver sees exactly one open box; its text, caption, Yes/No buttons with No as default,
    // and owner are checked next.
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    auto box = Driver().MessageBoxes().back();
    EXPECT_EQ(box.text, L"此操作将退出游戏，是否继续？");
    EXPECT_EQ(box.caption, L"提示");
    EXPECT_EQ(box.type, MB_YESNO | MB_DEFBUTTON2);
    // The login window owns the question even though it is hidden during the game.
    EXPECT_EQ(box.owner, w.login);
    // Answering No leaves the login window and the visible game as they were.
    Driver().AnswerMessageBox(IDNO);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 0; }));
    OnUi([&] {
      EXPECT_TRUE(IsWindow(w.login));
      EXPECT_TRUE(module->formGame && IsWindowVisible(module->formGame->GetHwnd()));
    });

    PostMessageW(w.login, WM_CONFIRM_EXIT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    // Answering Yes ends the client with code 0 during a game, without WM_EXIT_APP being posted.
    Driver().AnswerMessageBox(IDYES);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, AnotherProcessCanOnlyAskTheLoginWindowWhetherToQuit) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    const size_t boxesBefore = Driver().MessageBoxes().size();
    // Each of these, including values just below and 0x10000 above WM_CONFIRM_EXIT, comes from
    // another process and must be ignored; SC_CLOSE as wParam makes WM_SYSCOMMAND a close request.
    const UINT refused[] = {WM_ENTER_GAME,       WM_EXIT_APP,      WM_TRAY_NOTIFY, WM_OPEN_THIRD_LOGIN,
                            WM_CLOSE_THIRD_LOGIN, WM_THIRD_LOGIN_DONE, WM_CACHE_CLEARED, WM_CONFIRM_EXIT - 1,
                            WM_CONFIRM_EXIT + 0x10000, WM_CLOSE, WM_DESTROY, WM_QUIT, WM_SYSCOMMAND, WM_NULL};
    for (UINT message : refused) PostFromOtherProcess(w.login, message, SC_CLOSE, 0);
    // WM_CONFIRM_EXIT from another process is taken only by the login window, not by the
    // background one.
    PostFromOtherProcess(w.back, WM_CONFIRM_EXIT);
    // The question is queued after all of them: any that had come in would have acted first.
    PostFromOtherProcess(w.login, WM_CONFIRM_EXIT);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    // Exactly one box was added, owned by the login window, and none of the refused messages
    // opened or closed a form.
    EXPECT_EQ(Driver().MessageBoxes().size(), boxesBefore + 1);
    EXPECT_EQ(Driver().MessageBoxes().back().owner, w.login);
    OnUi([&] {
      EXPECT_TRUE(IsWindow(w.login));
      EXPECT_TRUE(IsWindow(w.back));
      EXPECT_EQ(module->formGame, nullptr);
      EXPECT_EQ(module->formThirdLogin, nullptr);
    });
    Driver().AnswerMessageBox(IDNO);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 0; }));

    // In a game only the hidden login window answers.
    PostMessageW(w.login, WM_ENTER_GAME, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return module->formGame != nullptr; }));
    // During a game the request sent to the game window is ignored too; the hidden login window
    // asks, bringing the total to two boxes.
    PostFromOtherProcess(Read(*module).game, WM_CONFIRM_EXIT);
    PostFromOtherProcess(w.login, WM_CONFIRM_EXIT);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    EXPECT_EQ(Driver().MessageBoxes().size(), boxesBefore + 2);
    EXPECT_FALSE(Visible(w.login));
    Driver().AnswerMessageBox(IDYES);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, AskingAgainWhileTheQuestionIsUpBringsItForward) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    const size_t boxesBefore = Driver().MessageBoxes().size();
    PostFromOtherProcess(w.login, WM_CONFIRM_EXIT);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    // Another process floods, the client asks itself: one question, brought forward.
    for (int i = 0; i < 300; ++i) PostFromOtherProcess(w.login, WM_CONFIRM_EXIT);
    PostMessageW(w.login, WM_CONFIRM_EXIT, 0, 0);
    // The wait ends once the driver has counted two raises, while still only one box is open and
    // only one was shown in all.
    ASSERT_TRUE(WaitUntil([&] { return Driver().MessageBoxRaises() >= 2; }));
    EXPECT_EQ(Driver().OpenMessageBoxes(), 1);
    EXPECT_EQ(Driver().MessageBoxes().size(), boxesBefore + 1);
    Driver().AnswerMessageBox(IDNO);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 0; }));
    OnUi([&] { EXPECT_TRUE(IsWindow(w.login)); });
    // Nothing of the flood is left to ask again: the next question is the next one asked.
    PostMessageW(w.login, WM_CONFIRM_EXIT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    EXPECT_EQ(Driver().MessageBoxes().size(), boxesBefore + 2);
    Driver().AnswerMessageBox(IDYES);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RoutingFlow, StaleHandlesGoToTheDefaultProcedure) {
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(Started());
    Windows w = Read(*module);
    // A handle that belongs to none of the client's windows, with a private message, falls through
    // to the default procedure, which returns 0 here.
    OnUi([&] { EXPECT_EQ(AppWindowProc(reinterpret_cast<HWND>(0x1234), WM_USER + 50, 0, 0), 0); });
    PostMessageW(w.login, WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
