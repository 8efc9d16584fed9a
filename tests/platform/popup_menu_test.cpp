// TrackPopupMenu on the headless driver: what the desktop is asked to show and how the
// choice comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/window/input.h"
#include "platform/errhandlingapi.h"
#include "platform/headless/headless_driver.h"
#include "platform/winresource.h"
#include "tests/platform/window_recorder.h"

using glider::test::PumpMessages;
using glider::test::WindowRecorder;

namespace {

// Each test gets an owner window and a menu of four entries: 7 checked, a separator, 8 grayed, and
// a submenu holding 9.
class PopupMenu : public testing::Test {
 protected:
  void SetUp() override {
    owner = rec.Create();
    menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, L"七");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 8, L"八");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 9, L"九");
    // MF_POPUP passes the submenu's handle where an id would go.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"更多");
    CheckMenuItem(menu, 7, MF_BYCOMMAND | MF_CHECKED);
  }
  void TearDown() override {
    // An answerer left set would answer the next test's menus, so it is dropped before the menu
    // and owner go.
    driver().SetPopupMenuAnswerer(nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner);
  }
  static glider::headless::HeadlessDriver& driver() { return glider::headless::Driver(); }
  // Every menu shown from now on is answered at once with id.
  void Answer(UINT id) {
    driver().SetPopupMenuAnswerer([id](const glider::core::PopupMenuRequest&) { return id; });
  }

  // Tracks the menu with nothing to answer it but the owner's hook; a menu still open at the
  // deadline is dismissed. The hook is dropped afterwards.
  UINT TrackWithWatchdog(int x, int y) {
    // The watchdog waits for TrackPopupMenu to return; if Eventually gives up first, it answers 0
    // so the menu closes and the test fails instead of hanging.
    std::atomic<bool> returned{false};
    std::thread watchdog([&] {
      if (!glider::test::Eventually([&] { return returned.load(); })) driver().AnswerPopupMenu(0);
    });
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, x, y, 0, owner, nullptr));
    returned = true;
    watchdog.join();
    // Hooks capture the test's locals by reference, so the hook is dropped before those go out of
    // scope.
    rec.hook = nullptr;
    return chosen;
  }

  WindowRecorder rec;
  HWND owner = nullptr;
  HMENU menu = nullptr;
};

TEST_F(PopupMenu, TheDesktopIsShownTheEntriesWithTheirStatesAtThePoint) {
  Answer(9);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 300, 400, 0, owner, nullptr), 9);
  // The driver keeps every menu shown, and the last of them is this one.
  auto shown = driver().PopupMenus().back();
  EXPECT_EQ(shown.owner, owner);
  EXPECT_EQ(shown.screen.x, 300);
  EXPECT_EQ(shown.screen.y, 400);
  ASSERT_EQ(shown.entries.size(), 4u);
  EXPECT_EQ(shown.entries[0].id, 7u);
  EXPECT_EQ(shown.entries[0].text, L"七");
  EXPECT_TRUE(shown.entries[0].checked);
  EXPECT_TRUE(shown.entries[1].separator);
  EXPECT_TRUE(shown.entries[2].grayed);
  EXPECT_FALSE(shown.entries[2].checked);
  ASSERT_EQ(shown.entries[3].submenu.size(), 1u);
  EXPECT_EQ(shown.entries[3].submenu[0].text, L"九");
}

TEST_F(PopupMenu, WithoutReturnCmdTheChoiceIsPostedAsACommand) {
  // With TPM_RETURNCMD the id is returned and nothing posted; without it the result is TRUE or
  // FALSE and a choice goes to the owner as WM_COMMAND with the id in wParam, unless TPM_NONOTIFY
  // holds it back; 0 means nothing chosen.
  struct Case {
    UINT flags;
    UINT chosen;
    BOOL result;
    bool command;
  } cases[] = {
      {TPM_RETURNCMD, 7, 7, false}, {TPM_RETURNCMD, 0, 0, false},   {0, 7, TRUE, true},
      {0, 0, FALSE, false},         {TPM_NONOTIFY, 7, TRUE, false},
  };
  for (const Case& c : cases) {
    rec.Clear();
    Answer(c.chosen);
    EXPECT_EQ(TrackPopupMenu(menu, c.flags, 1, 1, 0, owner, nullptr), c.result) << c.flags << " " << c.chosen;
    // The WM_COMMAND is posted, so the queue is pumped before counting.
    PumpMessages();
    auto commands = rec.Of(owner, WM_COMMAND);
    ASSERT_EQ(commands.size(), c.command ? 1u : 0u) << c.flags << " " << c.chosen;
    if (c.command) {
      EXPECT_EQ(commands[0].wParam, 7u);
    }
  }
}

TEST_F(PopupMenu, NoMenuOrNoOwnerShowsNothing) {
  Answer(7);
  size_t shown = driver().PopupMenus().size();
  // Both calls fail before showing anything, so the count of shown menus stays the same.
  EXPECT_EQ(TrackPopupMenu(nullptr, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(driver().PopupMenus().size(), shown);
}

TEST_F(PopupMenu, AnOpenMenuKeepsTheOwnersMessagesFlowing) {
  // The message is handled only while the menu is open, and it chooses.
  rec.hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER + 1) driver().AnswerPopupMenu(7);
    return false;
  };
  // Posted before tracking, the message is handled only by the menu's own loop, where the hook
  // answers 7.
  PostMessageW(owner, WM_USER + 1, 0, 0);
  UINT chosen = TrackWithWatchdog(0, 0);
  EXPECT_EQ(chosen, 7u);
}

TEST_F(PopupMenu, ASecondMenuWhileOneIsOpenFailsAndMovesTheOpenOne) {
  // Asked again from inside the open menu's loop, as a tray host asking twice does.
  BOOL second = TRUE;
  DWORD error = 0;
  rec.hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER + 2) {
      // From inside the open menu the second call fails with ERROR_POPUP_ALREADY_ACTIVE, and 7
      // then answers the first.
      second = TrackPopupMenu(menu, TPM_RETURNCMD, 500, 600, 0, owner, nullptr);
      error = GetLastError();
      driver().AnswerPopupMenu(7);
    }
    return false;
  };
  const size_t before = driver().PopupMenus().size();
  PostMessageW(owner, WM_USER + 2, 0, 0);
  UINT chosen = TrackWithWatchdog(10, 20);
  EXPECT_EQ(chosen, 7u);
  EXPECT_FALSE(second);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
  auto menus = driver().PopupMenus();
  // Only the first call added an entry; the second moved it in place to 500, 600.
  ASSERT_EQ(menus.size(), before + 1);
  EXPECT_EQ(menus.back().screen.x, 500);
  EXPECT_EQ(menus.back().screen.y, 600);
  // Once it is closed, the next one opens.
  Answer(8);
  // The answerer's 8 comes back as given, though that entry is grayed.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 8);
}

TEST(CursorPos, IsTheScreenPointOfTheLastPointerInput) {
  WindowRecorder rec;
  HWND w = rec.Create(WS_POPUP, 0, nullptr, RECT{100, 200, 300, 400});
  ShowWindow(w, SW_SHOWNA);
  // The cursor is where the last mouse input was delivered, here 150, 260 inside the window.
  glider::core::DeliverMouse(nullptr, WM_MOUSEMOVE, POINT{150, 260}, 0);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 260);
  // A null point fails.
  EXPECT_FALSE(GetCursorPos(nullptr));
  DestroyWindow(w);
}

}  // namespace
