// Shell_NotifyIconW on the headless driver: what the desktop is shown and what comes back.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/core/resources/icon.h"
#include "platform/headless/headless_driver.h"
#include "platform/shellapi.h"
#include "platform/winresource.h"
#include "tests/platform/window_recorder.h"

using glider::test::Eventually;
using glider::test::PumpMessages;
using glider::test::WindowRecorder;

namespace {

// This is the application's own callback message number. ClickTrayIcon delivers it to the owner
// with the icon id in wParam and the mouse message in lParam.
constexpr UINT kNotify = WM_USER + 4;

// Builds a w×h picture with four bytes per pixel, all 0x80; for 24×24 that is 2304 bytes. The
// caller owns the returned icon and the tests destroy it.
HICON MakeIcon(int w, int h) {
  glider::core::IconPicture picture{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0x80)};
  return glider::core::CreateIconFromPicture(std::move(picture));
}

// Each test starts with the tray available, a recorded owner window, a 24×24 icon, and data set up
// for id 156 with the message, icon and tip flags.
class TrayIcon : public testing::Test {
 protected:
  void SetUp() override {
    // Availability is set on the driver that Driver() returns, not on the fixture. It is set again
    // in TearDown so that a test turning the tray off leaves it on for the next test.
    tray().SetTrayAvailable(true);
    owner = rec.Create();
    icon = MakeIcon(24, 24);
    // cbSize must be set: RefusesBadInput shows that a size short of szTip is refused.
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = 156;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kNotify;
    data.hIcon = icon;
    wcscpy(data.szTip, L"Thornmere");
  }
  void TearDown() override {
    // Some tests destroy the owner themselves, so the window is destroyed here only if it still
    // exists.
    if (IsWindow(owner)) DestroyWindow(owner);
    DestroyIcon(icon);
    tray().SetTrayAvailable(true);
  }
  static glider::headless::HeadlessDriver& tray() { return glider::headless::Driver(); }

  WindowRecorder rec;
  HWND owner = nullptr;
  HICON icon = nullptr;
  NOTIFYICONDATAW data{};
};

TEST_F(TrayIcon, AddedIconShowsItsOwnerIdMessageTipAndPicture) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  auto icons = tray().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].owner, owner);
  EXPECT_EQ(icons[0].id, 156u);
  EXPECT_EQ(icons[0].callbackMessage, kNotify);
  EXPECT_EQ(icons[0].tip, L"Thornmere");
  EXPECT_EQ(icons[0].picture.width, 24);
  EXPECT_EQ(icons[0].picture.height, 24);
  // The desktop keeps its own copy: the caller may free the icon at once.
  DestroyIcon(icon);
  icon = nullptr;
  // Even after the handle is freed, the stored picture still has 24 × 24 × 4 = 2304 bytes.
  EXPECT_EQ(tray().TrayIcons()[0].picture.rgba.size(), 24u * 24u * 4u);
}

TEST_F(TrayIcon, ClicksArriveAsTheCallbackMessageWithTheCursorAtThePoint) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  POINT seen{};
  // The cursor is read at the moment the owner handles kNotify. The check therefore proves the
  // cursor was already at the click point when the notification arrived.
  rec.hook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message == kNotify) GetCursorPos(&seen);
    return false;
  };
  const struct {
    UINT mouse;
    POINT at;
  } cases[] = {{WM_LBUTTONUP, {10, 1070}}, {WM_LBUTTONDBLCLK, {11, 1071}}, {WM_RBUTTONUP, {1900, 5}}};
  for (const auto& c : cases) {
    // Clearing the log makes each case count only its own notification.
    rec.Clear();
    ASSERT_TRUE(glider::headless::ClickTrayIcon(owner, 156, c.mouse, c.at));
    PumpMessages();
    auto got = rec.Of(owner, kNotify);
    ASSERT_EQ(got.size(), 1u) << c.mouse;
    EXPECT_EQ(got[0].wParam, 156u);
    EXPECT_EQ(got[0].lParam, static_cast<LPARAM>(c.mouse));
    EXPECT_EQ(seen.x, c.at.x);
    EXPECT_EQ(seen.y, c.at.y);
  }
  // Id 157 was never added, so the click is refused.
  EXPECT_FALSE(glider::headless::ClickTrayIcon(owner, 157, WM_LBUTTONUP));
}

// Only the first of the 2000 clicks is accepted while its notification waits unhandled; the rest
// return false. After the pump, exactly one kNotify has arrived.
TEST_F(TrayIcon, AFloodOfClicksReachesTheOwnerOnceWhileOneWaits) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  int accepted = 0;
  for (int i = 0; i < 2000; ++i) accepted += glider::headless::ClickTrayIcon(owner, 156, WM_RBUTTONUP) ? 1 : 0;
  PumpMessages();
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(rec.Of(owner, kNotify).size(), 1u);
}

TEST_F(TrayIcon, WithoutNifMessageClicksTellNobody) {
  // Without NIF_MESSAGE no callback is stored, so a click has no message to deliver and
  // ClickTrayIcon returns false.
  data.uFlags = NIF_ICON | NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(glider::headless::ClickTrayIcon(owner, 156, WM_LBUTTONUP));
  PumpMessages();
  EXPECT_TRUE(rec.Of(owner, kNotify).empty());
}

TEST_F(TrayIcon, ModifyChangesOnlyTheNamedFieldsAndDeleteRemoves) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  HICON bigger = MakeIcon(32, 32);
  NOTIFYICONDATAW change{};
  change.cbSize = sizeof(change);
  change.hWnd = owner;
  change.uID = 156;
  // Only NIF_ICON is set, so the tip "ignored" is not applied. The 32×32 picture replaces the old
  // one, while the tip and callback stay as they were.
  change.uFlags = NIF_ICON;
  change.hIcon = bigger;
  wcscpy(change.szTip, L"ignored");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &change));
  auto icons = tray().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].picture.width, 32);
  EXPECT_EQ(icons[0].tip, L"Thornmere");
  EXPECT_EQ(icons[0].callbackMessage, kNotify);
  DestroyIcon(bigger);

  // Delete needs only the owner and id. Once the icon is gone, a second delete, a modify and a
  // click on the id all fail.
  change.uFlags = 0;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &change));
  EXPECT_TRUE(tray().TrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &change));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &change));
  EXPECT_FALSE(glider::headless::ClickTrayIcon(owner, 156, WM_LBUTTONUP));
}

TEST_F(TrayIcon, TheSameOwnerAndIdCannotBeAddedTwice) {
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // The key is owner plus id. Adding the same pair again fails, while id 157 under the same owner
  // makes a second entry.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  data.uID = 157;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_EQ(tray().TrayIcons().size(), 2u);
}

TEST_F(TrayIcon, WithoutATrayAddFailsAndNothingIsKept) {
  tray().SetTrayAvailable(false);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_TRUE(tray().TrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(glider::headless::ClickTrayIcon(owner, 156, WM_LBUTTONUP));
  // The tray comes back: the same icon can be added now.
  tray().SetTrayAvailable(true);
  // The failed add left no entry behind, so this add of the same owner and id is not refused as a
  // duplicate.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
}

TEST_F(TrayIcon, DestroyingTheOwnerRemovesItsIconsEvenWhenItDeletesThemItself) {
  BOOL deletedDuringDestroy = FALSE;
  // During WM_DESTROY the hook deletes icon 156 itself. Icon 157 is left for the driver to remove
  // when the owner is gone.
  rec.hook = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (hwnd == owner && message == WM_DESTROY) {
      NOTIFYICONDATAW gone = data;
      deletedDuringDestroy = Shell_NotifyIconW(NIM_DELETE, &gone);
    }
    return false;
  };
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  data.uID = 157;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  data.uID = 156;
  HWND other = rec.Create();
  data.hWnd = other;
  // This icon uses the same id, 156, under another owner. It survives the owner's destruction,
  // which shows that removal matches on the owner.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  data.hWnd = owner;
  DestroyWindow(owner);
  EXPECT_TRUE(deletedDuringDestroy);
  auto icons = tray().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].owner, other);
  DestroyWindow(other);
  EXPECT_TRUE(tray().TrayIcons().empty());
}

TEST_F(TrayIcon, RefusesBadInput) {
  // A window handle cast to HICON gives a handle of the wrong kind.
  HICON notAnIcon = reinterpret_cast<HICON>(owner);
  const struct {
    const char* name;
    DWORD message;
    void (*mend)(NOTIFYICONDATAW&, HICON);
  } cases[] = {
      {"unknown message", 7, [](NOTIFYICONDATAW&, HICON) {}},
      {"size short of szTip", NIM_ADD, [](NOTIFYICONDATAW& d, HICON) { d.cbSize = offsetof(NOTIFYICONDATAW, szTip); }},
      {"no window", NIM_ADD, [](NOTIFYICONDATAW& d, HICON) { d.hWnd = nullptr; }},
      {"not an icon", NIM_ADD, [](NOTIFYICONDATAW& d, HICON bad) { d.hIcon = bad; }},
  };
  for (const auto& c : cases) {
    // Each case changes a copy, so data stays valid for the add at the end.
    NOTIFYICONDATAW d = data;
    c.mend(d, notAnIcon);
    EXPECT_FALSE(Shell_NotifyIconW(c.message, &d)) << c.name;
  }
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  // None of the refused calls left an icon behind.
  EXPECT_TRUE(tray().TrayIcons().empty());
  // A later Windows layout's size is fine.
  data.cbSize = 956;
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
}

TEST_F(TrayIcon, ATipWithoutItsEndIsCutAt127Characters) {
  // szTip holds 128 characters; here every one is 'x' and none is a terminator. The stored tip
  // keeps the first 127.
  std::fill(std::begin(data.szTip), std::end(data.szTip), L'x');
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_EQ(tray().TrayIcons()[0].tip, std::wstring(127, L'x'));
}

TEST_F(TrayIcon, AnotherThreadsCallRunsOnTheWindowsThread) {
  BOOL added = FALSE;
  std::thread worker([&] { added = Shell_NotifyIconW(NIM_ADD, &data); });
  // The owner's thread keeps handling its calls until the worker's one has run.
  EXPECT_TRUE(Eventually([&] {
    PumpMessages();
    return tray().TrayIcons().size() == 1u;
  }));
  // The worker's call runs only while this thread pumps, so the join waits until the icon has been
  // seen.
  worker.join();
  EXPECT_TRUE(added);
}

}  // namespace
