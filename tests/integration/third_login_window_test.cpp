// The social login window in a running client on the headless driver: its frame and
// where it goes when the window is resized, moving and sizing by the frame, its fixed
// caption, the close button, and the keys it lets the page translate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormThirdLogin.h"
#include "lib/BuildSwitches.h"
#include "platform/core/kernel/process_launcher.h"
#include "platform/core/window/window_manager.h"
#include "platform/headless/headless_driver.h"
#include "platform/headless/headless_web.h"
#include "tests/support/client_fixture.h"
#include "tests/support/outside_attempts.h"
#include "tests/support/platform/window_pixels.h"

using glider::headless::Driver;
using glider::headless::FindWebView;
using glider::headless::SystemLoopRecord;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;
using glider::test::WindowPixel;

namespace {

constexpr wchar_t kSocialUrl[] = L"http://127.0.0.1:8730/thirdlogin/start.php?wd_thirdlogin=1&otype=qq&server_id=7";

// Maps the child's screen rectangle into the parent's client coordinates by subtracting the
// parent's client origin. For example, a child at screen (562, 250) under a client origin of (560,
// 220) comes out at (2, 30).
RECT ClientRectOf(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  r = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  return r;
}

// False when the window manager does not know the handle or the window has no region, so a missing
// region reads as "outside" rather than crashing.
bool InRegion(HWND h, int x, int y) {
  glider::core::Window* w = glider::core::WindowManager::Get().Find(h);
  return w && w->region && PtInRegion(w->region, x, y);
}

// The window's region reaches one pixel past the client area, as the form builds it.
bool RegionFits(HWND h, int width, int height) {
  // For an 800 x 600 window the region's box must be exactly (0, 0, 801, 601). A region offset
  // from the origin fails even when its size matches.
  glider::core::Window* w = glider::core::WindowManager::Get().Find(h);
  RECT box{};
  return w && w->region && GetRgnBox(w->region, &box) != ERROR && box.left == 0 && box.top == 0 &&
         box.right == width + 1 && box.bottom == height + 1;
}

// Fixture that starts a fresh client module per test on a fixed 1920 x 1040 work area, so window
// positions are predictable.
class ThirdLoginWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The work area is set before the module is made, so the window is placed against these
    // bounds.
    Driver().SetWorkArea({0, 0, 1920, 1040});
    module = MakeModule();
  }

  // Runs script with the social login window open on the social page.
  void WithWindow(const std::function<void()>& script) {
    // RunClient runs the script while the client's loop runs and returns the client's exit code.
    // The script must post the exit message itself or the call does not return.
    int code = RunClient(*module, [&] {
      ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
      // The URL is set on the UI thread before the open message is posted, so the window loads
      // this page and not an earlier one.
      OnUi([&] { module->formLogin.thirdLoginUrl = kSocialUrl; });
      PostMessageW(module->formLogin.GetHwnd(), WM_OPEN_THIRD_LOGIN, 0, 0);
      // Waits for both the form object and a visible window; a form without a window or a hidden
      // one keeps waiting.
      ASSERT_TRUE(WaitUntil([&] { return module->formThirdLogin && IsWindowVisible(Window()); }));
      // Caches the form pointer for the script. Tests that close and reopen the window must
      // refresh it.
      OnUi([&] { form = module->formThirdLogin; });
      script();
      // Posting the exit message is what ends RunClient; 0 is the expected exit code.
      PostMessageW(module->formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
    });
    EXPECT_EQ(code, 0);
  }
  // Yields null once the form is gone, and IsWindow(nullptr) is false, which the close test relies
  // on.
  HWND Window() { return module->formThirdLogin ? module->formThirdLogin->GetHwnd() : nullptr; }
  // A point of the window's client area on the screen.
  POINT At(int x, int y) {
    POINT p{x, y};
    // The conversion runs on the UI thread, where the window lives, and the result is copied out.
    OnUi([&] { ClientToScreen(Window(), &p); });
    return p;
  }
  std::vector<SystemLoopRecord> LoopsSince(size_t before) {
    auto all = Driver().SystemLoops();
    // The start index is clamped to the list's size. With before = 5 and only 3 records, the slice
    // starts at end() and is empty instead of running past it.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }

  TempHome home;
  std::unique_ptr<CGlobalModule> module;
  // Set by WithWindow; stays pointing at the first form until a test reassigns it after reopening.
  CFormThirdLogin* form = nullptr;
};

// 560 = (1920 - 800) / 2 and 220 = (1040 - 600) / 2, the position that centers an 800 x 600 window
// in the work area set in SetUp.
TEST_F(ThirdLoginWindow, FrameIsLaidOutAt800By600AndFollowsAResizeAtTheNextPointerMove) {
  uint32_t metal = 0;
  WithWindow([&] {
    OnUi([&] {
      RECT r{};
      GetWindowRect(Window(), &r);
      EXPECT_EQ(r.left, 560);
      EXPECT_EQ(r.top, 220);
      EXPECT_EQ(r.right - r.left, 800);
      EXPECT_EQ(r.bottom - r.top, 600);
      // The comparison is order-sensitive: the children list must hold these controls in exactly
      // this sequence.
      const std::vector<CKXBaseControl*> paintOrder{&form->captionImage, &form->leftBorder,    &form->rightBorder,
                                                    &form->bottomBorder, &form->refreshButton, &form->closeButton,
                                                    &form->titleLabel};
      EXPECT_EQ(form->children, paintOrder);
      // Side borders and the bottom border are 2 pixels thick below the 30-pixel caption. The
      // refresh button ends 3 pixels left of the close button, which touches the right edge.
      const std::pair<CKXBaseControl*, RECT> places[] = {
          {&form->captionImage, {0, 0, 800, 30}},    {&form->leftBorder, {0, 30, 2, 600}},
          {&form->rightBorder, {798, 30, 800, 600}}, {&form->bottomBorder, {0, 598, 800, 600}},
          {&form->closeButton, {772, 0, 800, 28}},   {&form->refreshButton, {741, 0, 769, 28}},
      };
      for (const auto& [control, want] : places) {
        RECT got = control->bounds;
        EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                    got.bottom == want.bottom)
            << got.left << "," << got.top << "," << got.right << "," << got.bottom;
      }
      EXPECT_EQ(form->titleLabel.bounds.left, 10);
      EXPECT_EQ(form->titleLabel.bounds.top, 5);
      EXPECT_EQ(form->titleLabel.textColor, 0x00FFFFFFu);
      EXPECT_EQ(form->titleLabel.weight, 700);
      // Its strokes reach their white (within 5 %).
      EXPECT_LE(glider::test::NearestTo(Window(), form->titleLabel.bounds, 0x00FFFFFF), 12);
      for (CKXImage* i : {&form->captionImage, &form->leftBorder, &form->rightBorder, &form->bottomBorder})
        EXPECT_TRUE(i->hasAlpha && i->transparentMode);
      HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
      EXPECT_EQ(form->closeButton.cursor, hand);
      EXPECT_EQ(form->refreshButton.cursor, hand);
      // The view fills the frame's inside: 796 = 800 - 2 - 2 and 568 = 600 - 30 - 2.
      RECT view = ClientRectOf(form->view.m_hWnd, Window());
      EXPECT_EQ(view.left, 2);
      EXPECT_EQ(view.top, 30);
      EXPECT_EQ(view.right - view.left, 796);
      EXPECT_EQ(view.bottom - view.top, 568);
      // The 4 x 4 corner ellipse cuts the corner pixel.
      EXPECT_TRUE(RegionFits(Window(), 800, 600));
      // The ellipse excludes the corner pixel but keeps its diagonal neighbour.
      EXPECT_FALSE(InRegion(Window(), 0, 0));
      EXPECT_TRUE(InRegion(Window(), 1, 1));
      DWORD style = static_cast<DWORD>(GetWindowLongW(Window(), GWL_STYLE));
      EXPECT_EQ(style & (WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_MAXIMIZEBOX), 0u);
      // Popup with system menu and minimize box, but no sizing frame, border, dialog frame or
      // maximize box; sizing therefore has to come from the form itself.
      EXPECT_EQ(style & (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX);

      // Remembers this column's colour so the test can later find the same paint at column 998.
      // The inequality with column 799 ensures the sample tells the border apart from its
      // neighbour.
      metal = WindowPixel(Window(), 798, 300);  // the right border's outer column
      EXPECT_NE(metal, WindowPixel(Window(), 799, 300));
      // Only the size changes; the top-left corner stays at (560, 220).
      SetWindowPos(Window(), nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
      UpdateWindow(Window());  // painted for the new size before the pointer moves
      // The region follows the size at once; the children wait for the pointer.
      EXPECT_TRUE(RegionFits(Window(), 1000, 700));
      EXPECT_FALSE(InRegion(Window(), 0, 0));
      // Still the old 800-wide layout, since only a pointer move lays the children out again.
      EXPECT_EQ(form->closeButton.bounds.left, 772);
    });
    glider::headless::MouseMove(At(400, 15));
    // 972 = 772 + 200, the close button shifted by the 200-pixel width increase.
    ASSERT_TRUE(WaitUntil([&] { return form->closeButton.bounds.left == 972; }));
    OnUi([&] {
      RECT view = ClientRectOf(form->view.m_hWnd, Window());
      EXPECT_EQ(view.left, 2);
      EXPECT_EQ(view.top, 30);
      EXPECT_EQ(view.right - view.left, 996);
      // 996 = 1000 - 4 and 668 = 700 - 30 - 2, the same inside of the frame as before.
      EXPECT_EQ(view.bottom - view.top, 668);
      EXPECT_EQ(form->bottomBorder.bounds.top, 698);
      EXPECT_EQ(form->rightBorder.bounds.left, 998);
    });
    // The frame is painted again where it now lies.
    EXPECT_TRUE(WaitUntil([&] { return WindowPixel(Window(), 998, 300) == metal; }));
  });
}

// Each case says whether a press starts a system move/size loop, whether that loop sizes, from
// which edge, and which cursor id shows on hover.
TEST_F(ThirdLoginWindow, PressesOnTheBorderSizeOnTheCaptionMoveAndOnAButtonNeither) {
  struct Case {
    POINT at;
    bool loop;
    bool sizing;
    int edge;
    int cursor;  // shown when the pointer moves there
  };
  const Case cases[] = {
      {{1, 300}, true, true, WMSZ_LEFT, 32644},            // left border below the caption
      {{4, 20}, true, true, WMSZ_LEFT, 32644},             // within 5 pixels of the left edge on the caption
      {{3, 8}, true, true, WMSZ_TOPLEFT, 32642},           // the corner wins over the edge
      {{798, 598}, true, true, WMSZ_BOTTOMRIGHT, 32642},   // bottom-right corner
      {{400, 599}, true, true, WMSZ_BOTTOM, 32645},        // bottom border
      {{400, 3}, true, true, WMSZ_TOP, 32645},             // top edge of the caption
      {{400, 15}, true, false, 0, 32512},                  // the caption moves the window
      {{20, 12}, true, false, 0, 32512},                   // so does the title
      {{797, 12}, false, false, 0, 32649},                 // the close button at the edge stays a button
      {{750, 12}, false, false, 0, 32649},                 // the refresh button
  };
  WithWindow([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.y);
      // Going back to the caption first makes every hover a real change of position, so the cursor
      // is set anew for each case.
      glider::headless::MouseMove(At(200, 15));
      glider::headless::MouseMove(At(c.at.x, c.at.y));
      EXPECT_TRUE(WaitUntil([&] { return Driver().CurrentCursor() == c.cursor; }));
      // Counts loops already recorded so only the loop started by this press is examined.
      size_t before = Driver().SystemLoops().size();
      glider::headless::MouseDown(At(c.at.x, c.at.y));
      if (c.loop) {
        ASSERT_TRUE(WaitUntil([&] { return LoopsSince(before).size() == 1; }));
        SystemLoopRecord loop = LoopsSince(before)[0];
        EXPECT_EQ(loop.hwnd, Window());
        EXPECT_EQ(loop.sizing, c.sizing);
        EXPECT_EQ(loop.edge, c.edge);
        // Sizing stops where the title's place and both 28-pixel buttons still fit in the
        // caption, with as much again below it for the page.
        if (c.sizing) {
          // 210 + 3 + 28 + 3 + 28 = 272 pixels wide.
          EXPECT_EQ(loop.smallest.cx, 210 + 3 + 28 + 3 + 28);
          EXPECT_EQ(loop.smallest.cy, 64);
        }
      } else {
        // Buttons capture the press themselves: one of them turns pressed and no system loop is
        // started.
        ASSERT_TRUE(WaitUntil([&] {
          return form->closeButton.state == CKXButton::kPressed || form->refreshButton.state == CKXButton::kPressed;
        }));
        EXPECT_TRUE(LoopsSince(before).empty());
      }
      // Let go over the caption: no button acts.
      glider::headless::MouseUp(At(200, 15));
      glider::headless::MouseMove(At(200, 15));
      // Waiting here keeps a pressed state from leaking into the next case. The window must still
      // exist, proving no button acted.
      ASSERT_TRUE(WaitUntil([&] { return form->closeButton.state != CKXButton::kPressed; }));
      ASSERT_TRUE(IsWindow(Window()));
    }
  });
}

TEST_F(ThirdLoginWindow, TheCaptionReadsTheSameWhateverThePageCallsItself) {
  WithWindow([&] {
    OnUi([&] { EXPECT_EQ(form->titleLabel.GetText(), L"Thornmere"); });
    // Each title, including an empty one, is set on the UI thread and checked at once, before any
    // further message runs.
    for (const wchar_t* title : {L"QQ账号登录", L"", L"Thornmere"}) {
      OnUi([&] {
        FindWebView(form->view.m_hWnd)->SetTitle(title);
        EXPECT_EQ(form->titleLabel.GetText(), L"其它方式");
        wchar_t text[32];
        GetWindowTextW(Window(), text, 32);
        EXPECT_STREQ(text, L"Thornmere");
      });
    }
  });
}

TEST_F(ThirdLoginWindow, TheCloseButtonWmCloseAndTheCloseMessageCloseItAndTellTheLoginPageNothing) {
  enum class Way { kCloseButton, kWmClose, kCloseThirdLogin };
  WithWindow([&] {
    for (Way way : {Way::kCloseButton, Way::kWmClose, Way::kCloseThirdLogin}) {
      SCOPED_TRACE(static_cast<int>(way));
      HWND third = Window();
      // After the first way has closed the window, it is reopened. The wait demands a new handle
      // so the old, destroyed one is not mistaken for it.
      if (!IsWindow(third)) {
        PostMessageW(module->formLogin.GetHwnd(), WM_OPEN_THIRD_LOGIN, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return Window() != third && IsWindowVisible(Window()); }));
        third = Window();
        // The cached pointer would otherwise point at the closed form.
        OnUi([&] { form = module->formThirdLogin; });
      }
      size_t loginLoads = 0;
      // The login page's request count before closing, so any reload it gets is noticed.
      OnUi([&] { loginLoads = FindWebView(module->formLogin.view.m_hWnd)->Requests().size(); });
      // (786, 14) is the centre of the close button's 772..800 x 0..28 box.
      if (way == Way::kCloseButton) glider::headless::Click(At(786, 14));
      if (way == Way::kWmClose) PostMessageW(third, WM_CLOSE, 0, 0);
      if (way == Way::kCloseThirdLogin) PostMessageW(third, WM_CLOSE_THIRD_LOGIN, 0, 0);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(third); }));
      OnUi([&] {
        auto* login = FindWebView(module->formLogin.view.m_hWnd);
        // Closing must neither call script on the login page nor reload it, and must leave its
        // third-login state empty.
        EXPECT_TRUE(login->Calls().empty());
        EXPECT_EQ(login->Requests().size(), loginLoads);
        EXPECT_TRUE(module->formLogin.thirdLogin.empty());
        EXPECT_TRUE(IsWindowVisible(module->formLogin.GetHwnd()));
      });
    }
  });
}

TEST_F(ThirdLoginWindow, TheRefreshButtonReloadsThePage) {
  WithWindow([&] {
    OnUi([&] {
      auto* page = FindWebView(form->view.m_hWnd);
      // The page is settled first so the URL and the defined function reflect a finished load.
      page->Settle();
      EXPECT_EQ(page->Url(), kSocialUrl);
      page->DefineFunction(L"definedByScript");  // gone once the page loads again
    });
    // (755, 14) is the centre of the refresh button's 741..769 x 0..28 box.
    glider::headless::Click(At(755, 14));
    ASSERT_TRUE(WaitUntil([&] {
      auto* page = FindWebView(form->view.m_hWnd);
      // Settles on each poll so a reload still in flight is not read as finished.
      page->Settle();
      return !page->HasFunction(L"definedByScript");
    }));
    OnUi([&] { EXPECT_EQ(FindWebView(form->view.m_hWnd)->Url(), kSocialUrl); });
    EXPECT_TRUE(IsWindow(Window()));
  });
}

TEST_F(ThirdLoginWindow, NewWindowsOfThePageOpenOutsideTheClientThroughIexploreAndTheAddress) {
  // Records attempts to open addresses outside the client for the duration of the test.
  glider::test::OutsideAttempts outside(home);
  WithWindow([&] {
    OnUi([&] { FindWebView(form->view.m_hWnd)->OpenWindow(L"http://example.test/help"); });
    // The library shows both attempts normally.
    outside.ExpectBoth("http://example.test/help", glider::build::PerBuild(SW_SHOW, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindow(Window()));
  });
}

// What the view is offered to translate, by the module's message filter.
std::vector<std::pair<UINT, int>>* gForwarded;
// The view's own window procedure, kept so the recorder can chain to it and the test can restore
// it.
WNDPROC gViewProc;

// Records the message and key of every forwarded MSG and always passes the call on, so the view
// behaves as before.
LRESULT RecordForwarded(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_FORWARDMSG) {
    auto* msg = reinterpret_cast<MSG*>(lp);
    gForwarded->emplace_back(msg->message, static_cast<int>(msg->wParam));
  }
  return gViewProc(h, m, wp, lp);
}

TEST_F(ThirdLoginWindow, KeyFilterPassesEditingKeysAndReleasesToThePageAndDispatchesTheRest) {
  struct Case {
    bool ctrl;
    int key;
    bool passed;  // the press
  };
  const Case cases[] = {
      {true, 'C', true},      {true, 'V', true},        {true, 'X', true},        {true, 'Z', true},
      {true, 'P', false},     {false, 'C', false},      {false, 'A', false},      {false, VK_TAB, true},
      {false, VK_RETURN, true}, {false, VK_DELETE, true}, {false, VK_ESCAPE, false},
  };
  std::vector<std::pair<UINT, int>> forwarded;
  // Set before subclassing, since the recorder dereferences it on the first forwarded message.
  gForwarded = &forwarded;
  WithWindow([&] {
    HWND viewHwnd = nullptr;
    OnUi([&] {
      EXPECT_EQ(GetForegroundWindow(), Window());
      viewHwnd = form->view.m_hWnd;
      gViewProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(viewHwnd, GWLP_WNDPROC));
      // Subclassing happens on the UI thread, which owns the view.
      SetWindowLongPtrW(viewHwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordForwarded));
    });
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " key " << c.key);
      OnUi([&] { forwarded.clear(); });
      // Ctrl is pressed before and released after the key, as a user chord would be.
      if (c.ctrl) glider::headless::Key(viewHwnd, VK_CONTROL, true);
      glider::headless::Key(viewHwnd, c.key, true);
      glider::headless::Key(viewHwnd, c.key, false);
      if (c.ctrl) glider::headless::Key(viewHwnd, VK_CONTROL, false);
      // Every release is passed, so the last one ends the case.
      std::vector<std::pair<UINT, int>> want;
      // Expected sequence: the key's press only if it is passed, then its release, then Ctrl's
      // release. Ctrl's own press never appears.
      if (c.passed) want.emplace_back(WM_KEYDOWN, c.key);
      want.emplace_back(WM_KEYUP, c.key);
      if (c.ctrl) want.emplace_back(WM_KEYUP, VK_CONTROL);
      // Waiting for the last expected entry, then comparing the whole list, catches both missing
      // and extra forwards.
      ASSERT_TRUE(WaitUntil([&] { return !forwarded.empty() && forwarded.back() == want.back(); }));
      OnUi([&] { EXPECT_EQ(forwarded, want); });
    }
    // Restored before the window is destroyed, so the recorder is not called after the test's
    // vector is gone.
    OnUi([&] { SetWindowLongPtrW(viewHwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gViewProc)); });
  });
  // Cleared because the pointer refers to a local vector that ends with this test.
  gForwarded = nullptr;
}

}  // namespace
