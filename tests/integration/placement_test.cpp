// Where the client's windows go on desktops of every size and layout: the login and background
// windows centred on the primary monitor with their buttons in view, the game window filling
// the work area of its monitor or windowed inside it.
#include <gtest/gtest.h>

#include <vector>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "platform/core/kernel/process_launcher.h"
#include "platform/headless/headless_driver.h"
#include "tests/support/client_fixture.h"
#include "tests/support/rect_print.h"

using glider::core::MonitorArea;
using glider::headless::Click;
using glider::headless::Driver;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

RECT Offset(RECT r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT WindowRect(HWND h) {
  RECT r{};
  OnUi([&] { GetWindowRect(h, &r); });
  return r;
}

RECT OnScreen(CKXForm& form, const RECT& client) {
  RECT r{};
  OnUi([&] {
    GetWindowRect(form.GetHwnd(), &r);
    r = Offset(client, POINT{r.left, r.top});
  });
  return r;
}

void ClickOn(CKXForm& form, CKXBaseControl& control) {
  RECT r{};
  OnUi([&] { r = control.bounds; });
  r = OnScreen(form, r);
  Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

struct Desktop {
  std::vector<MonitorArea> monitors;
  POINT login;     // the login and background windows' top-left corner
  RECT windowed;   // the game window after the switch
  RECT moved;      // the game window switched back after it was moved to (100, 100)
};

// Screens of 800 x 600, 1024 x 768 and 1920 x 1080 at the origin and right of a 1920 x 1080
// monitor at the origin that is not the primary; then the primary with a panel.
const MonitorArea kLeft{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false};
const Desktop kDesktops[] = {
    {{{{0, 0, 800, 600}, {0, 0, 800, 600}, true}}, {-207, -42}, {0, 0, 800, 600}, {0, 0, 800, 600}},
    {{{{0, 0, 1024, 768}, {0, 0, 1024, 768}, true}}, {-30, 41}, {0, 34, 1024, 734}, {0, 0, 1024, 768}},
    {{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}}, {418, 197}, {335, 190, 1585, 890}, {0, 0, 1920, 1080}},
    {{kLeft, {{1920, 0, 2720, 600}, {1920, 0, 2720, 600}, true}},
     {1713, -42}, {1920, 0, 2720, 600}, {0, 0, 1920, 1080}},
    {{kLeft, {{1920, 0, 2944, 768}, {1920, 0, 2944, 768}, true}},
     {1890, 41}, {1920, 34, 2944, 734}, {0, 0, 1920, 1080}},
    {{kLeft, {{1920, 0, 3840, 1080}, {1920, 30, 3840, 1080}, true}},
     {2338, 212}, {2255, 205, 3505, 905}, {0, 0, 1920, 1080}},
};

class Placement : public testing::TestWithParam<Desktop> {
 protected:
  // Nothing is started outside the test.
  void SetUp() override {
    glider::core::SetProcessLauncherForTesting([](const glider::core::LaunchRequest&) { return 4243; });
  }
  void TearDown() override {
    glider::core::SetProcessLauncherForTesting(nullptr);
    Driver().SetWorkArea({0, 0, 1920, 1040});
  }
};

TEST_P(Placement, LoginCentredOnThePrimaryWithItsButtonsInViewAndTheGameWindowOnItsMonitor) {
  {
    const Desktop& d = GetParam();
    const MonitorArea primary = d.monitors.back();
    Driver().SetMonitors(d.monitors);
    TempHome home;
    auto module = MakeModule();
    const int code = RunClient(*module, [&] {
      CFormLogin& login = module->formLogin;
      // Checked on the user-interface thread.
      ASSERT_TRUE(WaitUntil([&] {
        RECT r{};
        return IsWindowVisible(login.GetHwnd()) && IsWindowVisible(module->formBack.GetHwnd()) &&
               GetWindowRect(login.GetHwnd(), &r) && r.left != -2000;
      }));
      const RECT at = WindowRect(login.GetHwnd());
      EXPECT_EQ(at, (RECT{d.login.x, d.login.y, d.login.x + 1084, d.login.y + 685}));
      EXPECT_EQ(WindowRect(module->formBack.GetHwnd()), at);
      RECT close{}, minimize{};
      OnUi([&] {
        close = login.closeButton.bounds;
        minimize = login.minimizeButton.bounds;
      });
      EXPECT_TRUE(Inside(OnScreen(login, close), primary.work));
      EXPECT_TRUE(Inside(OnScreen(login, minimize), primary.work));

      PostMessageW(login.GetHwnd(), WM_ENTER_GAME, 0, 0);
      ASSERT_TRUE(WaitUntil([&] { return module->formGame && IsWindowVisible(module->formGame->GetHwnd()); }));
      CFormGame& game = *module->formGame;
      EXPECT_EQ(WindowRect(game.GetHwnd()), primary.work);
      ClickOn(game, game.maxButton);
      ASSERT_TRUE(WaitUntil([&] { return !game.fillsWorkArea; }));
      EXPECT_EQ(WindowRect(game.GetHwnd()), d.windowed);
      RECT closeGame{};
      OnUi([&] { closeGame = game.closeButton.bounds; });
      EXPECT_TRUE(Inside(OnScreen(game, closeGame), primary.work));

      // Moved onto the monitor at the origin, it fills that monitor's work area.
      OnUi([&] { SetWindowPos(game.GetHwnd(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
      ClickOn(game, game.maxButton);
      ASSERT_TRUE(WaitUntil([&] { return game.fillsWorkArea; }));
      EXPECT_EQ(WindowRect(game.GetHwnd()), d.moved);
      OnUi([&] { DestroyWindow(game.GetHwnd()); });
      PostMessageW(login.GetHwnd(), WM_EXIT_APP, 0, 0);
    });
    EXPECT_EQ(code, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, Placement, testing::ValuesIn(kDesktops));

}  // namespace
