// The game window in a running client on the headless driver: its title bar, the size
// switch, dragging, the buttons, the page menu and the notification-area icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "lib/BuildSwitches.h"
#include "platform/core/kernel/process_launcher.h"
#include "platform/core/window/window_manager.h"
#include "platform/core/text/utf.h"
#include "platform/headless/headless_driver.h"
#include "platform/headless/headless_web.h"
#include "platform/processthreadsapi.h"
#include "platform/winbase.h"
#include "tests/support/client_fixture.h"
#include "tests/support/outside_attempts.h"
#include "tests/support/platform/desktop_entry.h"
#include "tests/support/platform/scratch_home.h"
#include "tests/support/platform/window_pixels.h"
#include "tests/support/rect_print.h"

using glider::headless::Click;
using glider::headless::ClickTrayIcon;
using glider::headless::DoubleClick;
using glider::headless::Driver;
using glider::headless::FindWebView;
using glider::headless::MouseDown;
using glider::headless::MouseUp;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

using glider::build::PerBuild;

// The page menu's entries, the tray menu's entries and the icon's id of this build.
const UINT kRefresh = PerBuild(32774u, 40007u), kClearCache = PerBuild(32778u, 40006u),
           kStartAtLogon = PerBuild(32776u, 40005u);
// Each PerBuild pair gives the program's value first, then the library's.
const UINT kOpen = PerBuild(32781u, 40010u), kExit = PerBuild(32782u, 40011u), kIconId = PerBuild(156u, 138u);

using Button = CKXButton CFormGame::*;

// Pairs a title-bar button with its expected rect, kept relative to the right edge so one table
// serves every window width.
struct Placed {
  Button button;
  int fromRight;  // the right edge's distance from the window's right edge
  RECT rect;      // left and right relative to the window's right edge W: W + left
};

// 30 x 24 (close), 28 x 24 (max, min, tray), 26 x 21 (menu), 42 x 21 (links).
const Placed kBar[] = {
    {&CFormGame::closeButton, 0, {-30, 1, 0, 25}},
    {&CFormGame::maxButton, 30, {-58, 1, -30, 25}},
    {&CFormGame::minimizeButton, 58, {-86, 1, -58, 25}},
    {&CFormGame::trayButton, 86, {-114, 1, -86, 25}},
    {&CFormGame::menuButton, 134, {-160, 5, -134, 26}},
    {&CFormGame::serviceButton, 165, {-207, 5, -165, 26}},
    {&CFormGame::siteButton, 212, {-254, 5, -212, 26}},
    {&CFormGame::siteButton2, 259, {-301, 5, -259, 26}},
    {&CFormGame::payButton, 306, {-348, 5, -306, 26}},
};

// The driver's work area in every test; kWindowed is centred in it: (1920 - 1250) / 2 = 335 and
// (1040 - 700) / 2 = 170.
const RECT kFullScreen{0, 0, 1920, 1040};
const RECT kWindowed{335, 170, 1585, 870};  // 1250 x 700 in the middle of the work area

// Integer division rounds toward zero, e.g. a rect from 335 to 1585 has its centre x at 960.
POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class GameWindow : public testing::Test {
 protected:
  // The driver's answerers and tray may have been changed by an earlier test, so they are reset
  // before the module is made.
  void SetUp() override {
    Driver().SetWorkArea(kFullScreen);
    Driver().SetMessageBoxAnswerer(nullptr);
    Driver().SetPopupMenuAnswerer(nullptr);
    Driver().SetTrayAvailable(true);
    // The launcher is called from client threads, so each launch is recorded under the mutex and
    // answered with 4243.
    glider::core::SetProcessLauncherForTesting([this](const glider::core::LaunchRequest& r) {
      std::lock_guard<std::mutex> lock(mutex);
      launches.push_back(r);
      return 4243;
    });
    module = MakeModule();
  }
  // The launcher and the driver's answerers are restored so the next test starts from the driver's
  // defaults.
  void TearDown() override {
    glider::core::SetProcessLauncherForTesting(nullptr);
    Driver().SetMessageBoxAnswerer(nullptr);
    Driver().SetPopupMenuAnswerer(nullptr);
    Driver().SetTrayAvailable(true);
  }

  // Runs the client, enters the game and hands the game form to the script.
  void Play(const std::function<void(CFormGame&)>& script) {
    int code = RunClient(*module, [&] {
      ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
      PostMessageW(module->formLogin.GetHwnd(), WM_ENTER_GAME, 0, 0);
      // Entering the game creates formGame, so the wait checks the pointer before asking about its
      // window.
      ASSERT_TRUE(WaitUntil([&] { return module->formGame && IsWindowVisible(module->formGame->GetHwnd()); }));
      script(*module->formGame);
      // A game left hidden would keep its icon into the next test.
      OnUi([&] {
        if (module->formGame) DestroyWindow(module->formGame->GetHwnd());
      });
      PostMessageW(module->formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
    });
    EXPECT_EQ(code, 0);
  }

  // A point of the game window's client area on the screen.
  POINT Screen(CFormGame& game, POINT client) {
    OnUi([&] { ClientToScreen(game.GetHwnd(), &client); });
    return client;
  }
  // Bounds are read on the user-interface thread because layout changes them there.
  POINT On(CFormGame& game, CKXBaseControl& control) {
    RECT r{};
    OnUi([&] { r = control.bounds; });
    return Screen(game, Center(r));
  }
  RECT WindowRect(HWND h) {
    RECT r{};
    OnUi([&] { GetWindowRect(h, &r); });
    return r;
  }
  bool GameGone() {
    // The game is gone once its form pointer is cleared and the login window shows again.
    return WaitUntil([&] { return module->formGame == nullptr && IsWindowVisible(module->formLogin.GetHwnd()); });
  }
  // Only launches that open an address count; other kinds are skipped.
  std::vector<std::string> OpenedAddresses() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    for (const auto& l : launches)
      if (l.kind == glider::core::LaunchRequest::Kind::kAddress) out.push_back(l.target);
    return out;
  }
  // Opens the page menu, checks it is shown under the menu button, and chooses.
  glider::headless::PopupMenuRecord PageMenu(CFormGame& game, UINT choice) {
    // The count taken before opening proves exactly one new menu was recorded.
    size_t before = Driver().PopupMenus().size();
    Click(On(game, game.menuButton));
    EXPECT_TRUE(WaitUntil([&] { return Driver().OpenPopupMenus() == 1; }));
    auto menus = Driver().PopupMenus();
    EXPECT_EQ(menus.size(), before + 1);
    Driver().AnswerPopupMenu(choice);
    EXPECT_TRUE(WaitUntil([&] { return Driver().OpenPopupMenus() == 0; }));
    // The record is taken before the answer, so its checked marks show the state before the
    // choice.
    return menus.back();
  }

  TempHome home;
  std::unique_ptr<CGlobalModule> module;
  std::mutex mutex;
  std::vector<glider::core::LaunchRequest> launches;
};

// For a width of 1250 the close button spans 1250 - 30 = 1220 to 1250, and the view fills the
// client area below the 27-pixel bar.
void ExpectLayout(CFormGame& g, int width, int height) {
  RECT client{};
  GetClientRect(g.GetHwnd(), &client);
  EXPECT_EQ(client.right, width);
  EXPECT_EQ(client.bottom, height);
  EXPECT_EQ(g.frameImage.bounds, (RECT{0, 0, width, 27}));
  for (const Placed& p : kBar) {
    const CKXButton& b = g.*p.button;
    EXPECT_EQ(b.bounds, (RECT{width + p.rect.left, p.rect.top, width + p.rect.right, p.rect.bottom}))
        << "button " << p.fromRight << " from the right";
  }
  EXPECT_EQ(g.logoImage.bounds, (RECT{5, 2, 30, 25}));
  // The title's width follows its text once drawn.
  EXPECT_EQ(g.titleLabel.bounds.left, 40);
  EXPECT_EQ(g.titleLabel.bounds.top, 5);
  EXPECT_EQ(g.titleLabel.bounds.bottom, 25);
  EXPECT_LE(g.titleLabel.bounds.right, 340);
  RECT view{};
  GetWindowRect(g.view.m_hWnd, &view);
  RECT game{};
  GetWindowRect(g.GetHwnd(), &game);
  // The view sits right under the bar and reaches the window's bottom and right edges.
  EXPECT_EQ(view, (RECT{game.left, game.top + 27, game.left + width, game.top + height}));
  EXPECT_TRUE(IsWindowVisible(g.view.m_hWnd));
}

TEST_F(GameWindow, TitleBarControlsInTheirOrderAndPlacesOnTheWorkAreaAndWindowed) {
  Play([&](CFormGame& g) {
    OnUi([&] {
      const std::vector<CKXBaseControl*> order{
          &g.frameImage, &g.minimizeButton, &g.closeButton, &g.maxButton,     &g.trayButton,  &g.menuButton,
          &g.siteButton, &g.siteButton2,    &g.payButton,   &g.serviceButton, &g.logoImage,   &g.titleLabel};
      // The children must be in exactly this order.
      EXPECT_EQ(g.children, order);
      HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
      for (const Placed& p : kBar) {
        EXPECT_EQ((g.*p.button).cursor, hand);
        EXPECT_TRUE((g.*p.button).hasAlpha);
      }
      EXPECT_TRUE(g.frameImage.transparentMode && g.frameImage.stretch);
      EXPECT_TRUE(g.logoImage.transparentMode);
      EXPECT_EQ(g.titleLabel.GetText(), L"Thornmere");
      EXPECT_EQ(g.titleLabel.textColor, 0x0000FFFFu);
      // Its thin strokes reach that yellow (within 5 %), not a dim blend of it with the bar.
      EXPECT_LE(glider::test::NearestTo(g.GetHwnd(), g.titleLabel.bounds, 0x0000FFFF), 12);
      EXPECT_TRUE(g.fillsWorkArea);
      EXPECT_FALSE(g.maxButton.checked);
    });
    EXPECT_EQ(WindowRect(g.GetHwnd()), kFullScreen);
    OnUi([&] { ExpectLayout(g, 1920, 1040); });

    // Clicking the max button while full screen switches to the windowed size.
    Click(On(g, g.maxButton));
    ASSERT_TRUE(WaitUntil([&] { return !g.fillsWorkArea; }));
    EXPECT_EQ(WindowRect(g.GetHwnd()), kWindowed);
    OnUi([&] { ExpectLayout(g, 1250, 700); });

    // Activation lays the bar out again.
    OnUi([&] {
      // The close button is moved away so the relayout on WM_ACTIVATE is visible: back at 1250 -
      // 30 = 1220.
      const RECT moved{0, 0, 1, 1};
      g.closeButton.SetRect(&moved);
      SendMessageW(g.GetHwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
      EXPECT_EQ(g.closeButton.bounds, (RECT{1220, 1, 1250, 25}));
    });

    // The page's title replaces the game's name.
    OnUi([&] { FindWebView(g.view.m_hWnd)->SetTitle(L"荆棘岭·游戏中 S1"); });
    ASSERT_TRUE(WaitUntil([&] { return g.titleLabel.GetText() == L"荆棘岭·游戏中 S1"; }));
  });
}

// The title bar's rows of the window's pixels, as the window shows them now.
std::vector<uint32_t> BarPixels(HWND h) {
  // Returns the first 27 rows of the buffer, fewer if the buffer is smaller, and nothing for an
  // unknown window.
  glider::core::Window* w = glider::core::WindowManager::Get().Find(h);
  if (!w) return {};
  const auto& p = w->pixels.pixels;
  return std::vector<uint32_t>(p.begin(), p.begin() + std::min<size_t>(p.size(), 27u * w->pixels.width));
}

// The bar as the whole window draws it afresh (as after a restore).
std::vector<uint32_t> BarDrawnAfresh(HWND h) {
  // RDW_UPDATENOW paints before the call returns, so the pixels read next are the fresh ones.
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
  return BarPixels(h);
}

TEST_F(GameWindow, ALongTitleIsShortenedInItsLabelAndAShortOneLeavesNothingOfIt) {
  std::wstring longTitle;
  // Twelve copies are far wider than the label's 300 pixels, so the text must be shortened.
  for (int i = 0; i < 12; ++i) longTitle += L"荆棘岭·游戏中 Thornmere ";
  Play([&](CFormGame& g) {
    const HWND h = g.GetHwnd();
    const RECT label{40, 5, 340, 25};
    std::vector<uint32_t> empty;
    int width = 0;
    OnUi([&] {
      // The bar drawn with an empty title is the baseline that later drawings are compared
      // against; its width comes from the 27 rows.
      g.titleLabel.SetText(L"", true);
      empty = BarDrawnAfresh(h);
      width = static_cast<int>(empty.size() / 27);
    });
    ASSERT_EQ(width, 1920);
    OnUi([&] { FindWebView(g.view.m_hWnd)->SetTitle(longTitle.c_str()); });
    ASSERT_TRUE(WaitUntil([&] { return g.titleLabel.GetText() == longTitle; }));
    OnUi([&] {
      const std::vector<uint32_t> shown = BarDrawnAfresh(h);
      // The box starts inverted, left at the full width and right at -1, so the first pixel that
      // differs from the baseline sets every edge.
      RECT ink{width, 27, -1, -1};
      for (int y = 0; y < 27; ++y)
        for (int x = 0; x < width; ++x)
          if (shown[static_cast<size_t>(y * width + x)] != empty[static_cast<size_t>(y * width + x)]) {
            ink.left = std::min<LONG>(ink.left, x), ink.right = std::max<LONG>(ink.right, x + 1);
            ink.top = std::min<LONG>(ink.top, y), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
          }
      EXPECT_GE(ink.left, label.left);
      EXPECT_LE(ink.right, label.right);
      EXPECT_GE(ink.top, label.top);
      EXPECT_LE(ink.bottom, label.bottom);
      // Shortened, not cut off short: the text with its "..." fills the label.
      EXPECT_GT(ink.right, label.right - 32);
    });
    // The short title's repaint covers all the long one drew.
    OnUi([&] { FindWebView(g.view.m_hWnd)->SetTitle(L"Short"); });
    ASSERT_TRUE(WaitUntil([&] { return g.titleLabel.GetText() == L"Short"; }));
    OnUi([&] {
      const std::vector<uint32_t> shown = BarPixels(h);
      // The repaint after the short title must equal a full redraw, so nothing of the long title
      // is left behind.
      EXPECT_TRUE(shown == BarDrawnAfresh(h));
    });
  });
}

TEST_F(GameWindow, MaxButtonAndADoubleClickOnTheBarSwitchBothWaysWithTheCheckedPictures) {
  Play([&](CFormGame& g) {
    struct Step {
      const char* how;
      bool byButton;
      RECT after;
      bool checked;
      CImage CKXButton::*look;  // under the pointer for the button, else at rest
    } steps[] = {
        {"button to windowed", true, kWindowed, true, &CKXButton::checkedHoverImage},
        {"button back", true, kFullScreen, false, &CKXButton::hoverImage},
        {"bar to windowed", false, kWindowed, true, &CKXButton::checkedImage},
        {"bar back", false, kFullScreen, false, &CKXButton::normalImage},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.how);
      // wasFull tells the wait which way fillsWorkArea has to flip for this step.
      const bool wasFull = WindowRect(g.GetHwnd()) == kFullScreen;
      if (s.byButton)
        Click(On(g, g.maxButton));
      else
        DoubleClick(Screen(g, POINT{600, 12}));
      ASSERT_TRUE(WaitUntil([&] { return g.fillsWorkArea != wasFull; }));
      EXPECT_EQ(WindowRect(g.GetHwnd()), s.after);
      OnUi([&] {
        EXPECT_EQ(g.maxButton.checked, s.checked);
        EXPECT_EQ(static_cast<HBITMAP>(g.maxButton.currentImage), static_cast<HBITMAP>(g.maxButton.*s.look));
      });
    }
    // A double click anywhere else switches nothing.
    DoubleClick(On(g, g.logoImage));
    OnUi([&] { EXPECT_TRUE(g.fillsWorkArea); });
  });
}

TEST_F(GameWindow, TheBarDragsTheWindowOnlyWhileItIsWindowed) {
  Play([&](CFormGame& g) {
    // Counts the game window's system move loops, leaving out sizing loops.
    auto moves = [&] {
      int n = 0;
      for (const auto& loop : Driver().SystemLoops())
        if (loop.hwnd == g.GetHwnd() && !loop.sizing) ++n;
      return n;
    };
    // Presses on the empty bar and on the title label while full screen must start no move.
    for (POINT at : {Screen(g, POINT{700, 10}), On(g, g.titleLabel)}) {
      MouseDown(at);
      MouseUp(at);
    }
    // Input is handled in order: once the switch is done the presses have been too.
    Click(On(g, g.maxButton));
    ASSERT_TRUE(WaitUntil([&] { return !g.fillsWorkArea; }));
    EXPECT_EQ(moves(), 0);
    MouseDown(Screen(g, POINT{700, 10}));
    MouseUp(Screen(g, POINT{700, 10}));
    // Once windowed, a press on the empty bar starts a move loop, and so does a press on the title
    // label.
    EXPECT_TRUE(WaitUntil([&] { return moves() == 1; }));
    MouseDown(On(g, g.titleLabel));
    MouseUp(On(g, g.titleLabel));
    EXPECT_TRUE(WaitUntil([&] { return moves() == 2; }));
  });
}

TEST_F(GameWindow, LinkButtonsOpenTheirPagesOutsideAndMinimizeMinimizes) {
  Play([&](CFormGame& g) {
    OnUi([&] {
      // The server and user name set here appear in the pay button's query.
      module->gameServer = L"S2";
      module->userName = L"bob";
    });
    for (Button b : {&CFormGame::payButton, &CFormGame::serviceButton, &CFormGame::siteButton,
                     &CFormGame::siteButton2})
      Click(On(g, g.*b));
    // The two site buttons open the same address.
    const std::vector<std::string> expected{
        "http://127.0.0.1:8730/pay/select.php?gamename=velk&gameserver=S2&username=bob",
        "http://127.0.0.1:8730/service/", "http://127.0.0.1:8730/velk/", "http://127.0.0.1:8730/velk/"};
    EXPECT_TRUE(WaitUntil([&] { return OpenedAddresses().size() == expected.size(); }));
    EXPECT_EQ(OpenedAddresses(), expected);

    Click(On(g, g.minimizeButton));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(g.GetHwnd()); }));
  });
}

TEST_F(GameWindow, CloseButtonAsksFirstAndYesReturnsToTheLoginWindow) {
  Play([&](CFormGame& g) {
    HWND game = g.GetHwnd();
    Click(On(g, g.closeButton));
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    auto box = Driver().MessageBoxes().back();
    EXPECT_EQ(box.text, L"正在游戏中，确认退出？");
    EXPECT_EQ(box.caption, L"提示");
    // MB_DEFBUTTON2 makes No the default answer.
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(box.owner, game);
    Driver().AnswerMessageBox(IDNO);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 0; }));
    OnUi([&] { EXPECT_TRUE(IsWindowVisible(game)); });

    Click(On(g, g.closeButton));
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
    Driver().AnswerMessageBox(IDYES);
    EXPECT_TRUE(GameGone());
    OnUi([&] { EXPECT_FALSE(IsWindow(game)); });
  });
}

TEST_F(GameWindow, PageMenuOpensUnderItsButtonAndEachEntryDoesItsWork) {
  const auto entry = home.Config() / "autostart" / "Thornmere.desktop";
  Play([&](CFormGame& g) {
    Click(On(g, g.maxButton));  // windowed, so client and screen points differ
    ASSERT_TRUE(WaitUntil([&] { return !g.fillsWorkArea; }));

    // Choosing 0 dismisses the menu, so this call only records where and how it was shown.
    auto shown = PageMenu(g, 0);
    RECT button{};
    OnUi([&] { button = g.menuButton.bounds; });
    // The menu opens at the button's bottom-left in screen terms: kWindowed.left + button.left
    // across and kWindowed.top + button.bottom down.
    EXPECT_EQ(shown.screen.x, kWindowed.left + button.left);
    EXPECT_EQ(shown.screen.y, kWindowed.top + button.bottom);
    EXPECT_EQ(shown.owner, g.GetHwnd());
    EXPECT_EQ(shown.flags, static_cast<UINT>(TPM_RETURNCMD | TPM_RIGHTBUTTON));
    ASSERT_EQ(shown.entries.size(), 3u);
    const std::pair<UINT, std::wstring> entries[] = {
        {kRefresh, L"刷新"}, {kClearCache, L"清理缓存"}, {kStartAtLogon, L"开机启动"}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(shown.entries[i].id, entries[i].first);
      EXPECT_EQ(shown.entries[i].text, entries[i].second);
      EXPECT_FALSE(shown.entries[i].checked);
    }

    // 开机启动 twice: the entry appears checked, then goes.
    PageMenu(g, kStartAtLogon);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(entry); }));
    auto args = glider::test::ExecArguments(glider::test::ReadDesktopEntry(entry)["Exec"]);
    ASSERT_TRUE(args.has_value());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(*args, (std::vector<std::string>{glider::core::WideToUtf8(self), "/autorun"}));
    // The second toggle shows the entry as checked and then removes the file.
    EXPECT_TRUE(PageMenu(g, kStartAtLogon).entries[2].checked);
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(entry); }));
    EXPECT_FALSE(PageMenu(g, 0).entries[2].checked);

    // An entry written by someone else counts, and the next toggle removes it.
    glider::test::WriteText(entry, "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n");
    EXPECT_TRUE(PageMenu(g, kStartAtLogon).entries[2].checked);
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(entry); }));

    // 刷新 loads the page again: what the page defined since is gone.
    OnUi([&] { FindWebView(g.view.m_hWnd)->DefineFunction(L"sinceLoaded"); });
    PageMenu(g, kRefresh);
    EXPECT_TRUE(WaitUntil([&] { return !FindWebView(g.view.m_hWnd)->HasFunction(L"sinceLoaded"); }));

    // 清理缓存 tells the player only once the cache is cleared; the library keeps cookies
    // and history.
    Driver().SetUrlCache({L"http://127.0.0.1:8730/game/play.php", L"Cookie:glider@127.0.0.1/",
                          L"http://127.0.0.1:8730/a.png", L"Visited:glider@http://127.0.0.1:8730/"});
    // The program keeps nothing; the library keeps the cookie and history entries.
    const std::vector<std::wstring> kept = PerBuild(
        std::vector<std::wstring>{},
        std::vector<std::wstring>{L"Cookie:glider@127.0.0.1/", L"Visited:glider@http://127.0.0.1:8730/"});
    // "not told" tells apart no message box at all from a box shown while the cache was empty.
    std::vector<std::wstring> cacheWhenTold{L"not told"};
    Driver().SetMessageBoxAnswerer([&](const glider::core::MessageBoxRequest& r) {
      EXPECT_EQ(r.text, L"缓存清理完毕！");
      EXPECT_EQ(r.caption, L"提示");
      EXPECT_EQ(r.type, static_cast<UINT>(MB_OK));
      // The cache is read inside the answerer, so it shows the state at the moment the player is
      // told.
      cacheWhenTold = Driver().UrlCache();
      return IDOK;
    });
    PageMenu(g, kClearCache);
    EXPECT_TRUE(WaitUntil([&] { return cacheWhenTold == kept; }));
    Driver().SetMessageBoxAnswerer(nullptr);
  });
}

// Holds the cache's deletions until opened; records the threads that delete. The state
// is shared with the hook: a deleting thread may still be inside it when the gate goes.
class DeletionGate {
 public:
  // The hook captures its own copy of the shared state, so a thread still waiting in it keeps that
  // state alive after the gate is gone.
  DeletionGate() : state_(std::make_shared<State>()) {
    Driver().SetUrlCacheDeleteHook([state = state_](const std::wstring&) {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->threads.push_back(GetCurrentThreadId());
      // Never for ever: a deletion on the user-interface thread would hold the client.
      state->opened.wait_for(lock, std::chrono::seconds(30), [&] { return state->open; });
    });
  }
  // The gate is opened before the hook is removed, so no thread is left waiting in it.
  ~DeletionGate() {
    Open();
    Driver().SetUrlCacheDeleteHook(nullptr);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->open = true;
    state_->opened.notify_all();
  }
  std::vector<DWORD> Threads() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->threads;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::vector<DWORD> threads;
  };
  std::shared_ptr<State> state_;
};

TEST_F(GameWindow, TheLibraryClearsTheCacheOnAWorkerAndEndsAThreadThatOutstaysItsWait) {
  // Only the library clears the cache on a worker thread, so the program build skips this test.
  if (!glider::build::kLibraryBuild) GTEST_SKIP() << "the program clears the cache on its own thread";
  Play([&](CFormGame& g) {
    const std::wstring page = L"http://127.0.0.1:8730/game/play.php";
    const std::wstring cookie = L"Cookie:glider@127.0.0.1/";
    Driver().SetUrlCache({cookie, page});
    std::mutex boxLock;
    std::vector<std::vector<std::wstring>> cacheAtBoxes;
    Driver().SetMessageBoxAnswerer([&](const glider::core::MessageBoxRequest& r) {
      EXPECT_EQ(r.text, L"缓存清理完毕！");
      EXPECT_EQ(r.owner, g.GetHwnd());
      std::lock_guard<std::mutex> lock(boxLock);
      cacheAtBoxes.push_back(Driver().UrlCache());
      return IDOK;
    });
    auto boxes = [&] {
      std::lock_guard<std::mutex> lock(boxLock);
      return cacheAtBoxes;
    };
    DWORD uiThread = 0;
    OnUi([&] { uiThread = GetCurrentThreadId(); });
    {
      DeletionGate gate;
      PageMenu(g, kClearCache);
      // The clearing runs on a thread of its own and holds the page's entry here.
      ASSERT_TRUE(WaitUntil([&] { return gate.Threads().size() == 1; }));
      // The deletion runs on a thread other than the user-interface thread.
      EXPECT_NE(gate.Threads()[0], uiThread);
      OnUi([&] { EXPECT_NE(g.cacheThread, nullptr); });
      EXPECT_TRUE(boxes().empty());
      // The thread's message before its end: the window waits its 5000 ms, ends the
      // thread and tells the player.
      PostMessageW(g.GetHwnd(), WM_CACHE_CLEARED, 0, 0);
      // The 30000 ms wait leaves room for the window's own 5000 ms wait.
      ASSERT_TRUE(WaitUntil([&] { return boxes().size() == 1; }, 30000));
      // The gate still holds the deletion, so the cache is unchanged when the player is told.
      EXPECT_EQ(boxes()[0], (std::vector<std::wstring>{cookie, page}));
      OnUi([&] { EXPECT_EQ(g.cacheThread, nullptr); });
    }
    // The ended thread's own late message finds no thread recorded and shows nothing; a
    // new clearing works as before and keeps the cookie.
    EXPECT_TRUE(WaitUntil([&] { return Driver().UrlCache() == std::vector<std::wstring>{cookie}; }));
    Driver().SetUrlCache({cookie, page});
    PageMenu(g, kClearCache);
    // Without a gate the second clearing finishes and tells the player again.
    ASSERT_TRUE(WaitUntil([&] { return boxes().size() == 2; }));
    EXPECT_EQ(boxes()[1], (std::vector<std::wstring>{cookie}));
    OnUi([&] { EXPECT_EQ(g.cacheThread, nullptr); });
    Driver().SetMessageBoxAnswerer(nullptr);
  });
}

TEST_F(GameWindow, RightButtonPressesCallThePageFunctionsInTheProgramAndReachThePageInTheLibrary) {
  Play([&](CFormGame& g) {
    HWND viewWindow = g.view.m_hWnd;
    OnUi([&] {
      FindWebView(viewWindow)->DefineFunction(L"jjssyyllDown");
      FindWebView(viewWindow)->DefineFunction(L"jjssyyllUp");
      // Page functions named as the program calls them; a call to any of them is recorded by the
      // page.
      FindWebView(viewWindow)->DefineFunction(L"7A0E52B9C61F03E8A4D7B250C9E1");
    });
    const LPARAM at = MAKELPARAM(30, 40);
    for (UINT message : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDOWN}) {
      MSG msg{viewWindow, message, MK_RBUTTON, at, 0, {}};
      bool consumed = true;
      OnUi([&] { consumed = g.PreTranslateMessage(&msg); });
      // The program keeps the right button from the page; the library lets it through.
      EXPECT_EQ(consumed, !glider::build::kLibraryBuild && message != WM_LBUTTONDOWN) << message;
    }
    std::vector<std::wstring> called;
    OnUi([&] {
      for (const auto& call : FindWebView(viewWindow)->Calls()) called.push_back(call.name);
    });
    // The program calls the three functions in this order; the library calls none.
    EXPECT_EQ(called, PerBuild(std::vector<std::wstring>{L"jjssyyllDown", L"jjssyyllUp",
                                                         L"7A0E52B9C61F03E8A4D7B250C9E1"},
                               std::vector<std::wstring>{}));
  });
}

TEST_F(GameWindow, RefusedNewWindowsOpenOutsideThroughIexploreAndTheAddressInTheBuildsOrder) {
  glider::test::OutsideAttempts outside(home);
  Play([&](CFormGame& g) {
    OnUi([&] { FindWebView(g.view.m_hWnd)->OpenWindow(L"http://example.test/news"); });
    outside.ExpectBoth("http://example.test/news", SW_SHOW);
  });
}

TEST_F(GameWindow, HiddenToTheTrayAClickOrOpenBringsItBackAndRemovesTheIcon) {
  Play([&](CFormGame& g) {
    HWND game = g.GetHwnd();
    auto hide = [&] {
      Click(On(g, g.trayButton));
      // Hiding counts as done only when the window is hidden and exactly one icon is shown.
      ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(game) && Driver().TrayIcons().size() == 1; }));
    };
    hide();
    auto icon = Driver().TrayIcons()[0];
    EXPECT_EQ(icon.owner, game);
    EXPECT_EQ(icon.id, kIconId);
    EXPECT_EQ(icon.callbackMessage, static_cast<UINT>(WM_TRAY_NOTIFY));
    EXPECT_EQ(icon.tip, L"Thornmere");
    EXPECT_GT(icon.picture.width, 0);

    // A left button release and a double click each bring the window back and remove the icon; the
    // window is hidden again for the next step.
    for (UINT click : {WM_LBUTTONUP, WM_LBUTTONDBLCLK}) {
      ASSERT_TRUE(ClickTrayIcon(game, kIconId, click));
      EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(game) && Driver().TrayIcons().empty(); })) << click;
      hide();
    }

    // A right click opens the icon's menu where the desktop says; "打开" brings it back.
    const POINT at{1700, 1030};
    ASSERT_TRUE(ClickTrayIcon(game, kIconId, WM_RBUTTONUP, at));
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenPopupMenus() == 1; }));
    auto menu = Driver().PopupMenus().back();
    // The menu opens at the point the click reported, not at the window.
    EXPECT_EQ(menu.screen.x, at.x);
    EXPECT_EQ(menu.screen.y, at.y);
    EXPECT_EQ(menu.owner, game);
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0].text, L"打开");
    EXPECT_EQ(menu.entries[1].text, L"退出");
    Driver().AnswerPopupMenu(kOpen);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(game) && Driver().TrayIcons().empty(); }));

    // A dismissed menu changes nothing.
    hide();
    ASSERT_TRUE(ClickTrayIcon(game, kIconId, WM_RBUTTONUP, at));
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenPopupMenus() == 1; }));
    // Answering 0 dismisses the menu without a choice.
    Driver().AnswerPopupMenu(0);
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenPopupMenus() == 0; }));
    OnUi([&] { EXPECT_FALSE(IsWindowVisible(game)); });
    EXPECT_EQ(Driver().TrayIcons().size(), 1u);
  });
}

TEST_F(GameWindow, ExitFromTheTrayMenuAsksAndYesReturnsToTheLoginWindowWithoutAnIcon) {
  Play([&](CFormGame& g) {
    HWND game = g.GetHwnd();
    Click(On(g, g.trayButton));
    ASSERT_TRUE(WaitUntil([&] { return Driver().TrayIcons().size() == 1; }));
    // The answerer always picks the exit entry, so each right click goes straight to the question.
    Driver().SetPopupMenuAnswerer([](const glider::core::PopupMenuRequest&) { return kExit; });
    for (int answer : {IDNO, IDYES}) {
      ASSERT_TRUE(ClickTrayIcon(game, kIconId, WM_RBUTTONUP, POINT{10, 10}));
      ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }));
      auto box = Driver().MessageBoxes().back();
      EXPECT_EQ(box.text, L"此操作将退出游戏，是否继续？");
      EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
      Driver().AnswerMessageBox(answer);
      ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 0; }));
      // Answering No leaves the window hidden and its icon in place.
      if (answer == IDNO) {
        OnUi([&] { EXPECT_FALSE(IsWindowVisible(game)); });
        EXPECT_EQ(Driver().TrayIcons().size(), 1u);
      }
    }
    EXPECT_TRUE(GameGone());
    EXPECT_TRUE(Driver().TrayIcons().empty());
  });
}

TEST_F(GameWindow, ADestroyedGameWindowLeavesNoIcon) {
  Play([&](CFormGame& g) {
    Click(On(g, g.trayButton));
    ASSERT_TRUE(WaitUntil([&] { return Driver().TrayIcons().size() == 1; }));
    // A link back to the login page ends the game while the window is hidden in the tray.
    OnUi([&] { FindWebView(g.view.m_hWnd)->ClickLink(L"http://127.0.0.1:8730/game/return.php?wd_returnlogin=1"); });
    EXPECT_TRUE(GameGone());
    EXPECT_TRUE(Driver().TrayIcons().empty());
  });
}

TEST_F(GameWindow, WithoutATrayTheTrayButtonMinimizesInsteadOfHiding) {
  Play([&](CFormGame& g) {
    // The tray is turned off after the game has started, so only the button's click sees it gone.
    Driver().SetTrayAvailable(false);
    Click(On(g, g.trayButton));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(g.GetHwnd()); }));
    OnUi([&] {
      EXPECT_TRUE(IsWindowVisible(g.GetHwnd()));  // still on the taskbar
      // No icon was recorded as shown.
      EXPECT_FALSE(g.iconShown);
    });
    EXPECT_TRUE(Driver().TrayIcons().empty());
  });
}

}  // namespace
