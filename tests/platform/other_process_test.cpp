// Windows of other processes: finding windows by class and title across processes,
// posting to them, and the filter on what other processes may post to ours.
#include <gtest/gtest.h>

#include "platform/headless/headless_driver.h"
#include "tests/platform/window_recorder.h"

using glider::headless::Driver;
using glider::headless::PostFromOtherProcess;
using glider::test::PumpMessages;
using glider::test::WindowRecorder;

namespace {

// Registers windows of other processes with the headless driver and removes every one it added in
// TearDown, so a failing test leaves none behind for the next.
class OtherProcess : public testing::Test {
 protected:
  void TearDown() override {
    for (uint32_t id : added_) Driver().RemoveOtherProcessWindow(id);
  }
  // The id goes to the driver and is also kept in added_ for TearDown.
  void AddOther(uint32_t id, const std::wstring& cls, const std::wstring& title) {
    Driver().AddOtherProcessWindow(id, cls, title);
    added_.push_back(id);
  }
  // The handles FindWindowExW walks through, from the first on.
  static std::vector<HWND> All(LPCWSTR cls, LPCWSTR title) {
    std::vector<HWND> found;
    // The walk starts at FindWindowW, asks FindWindowExW for the one after the last found, and
    // ends when null comes back.
    for (HWND w = FindWindowW(cls, title); w; w = FindWindowExW(nullptr, w, cls, title)) found.push_back(w);
    return found;
  }
  std::vector<uint32_t> added_;
};

TEST_F(OtherProcess, FindsOwnTopLevelWindowsFrontFirstThenThoseOfOtherProcesses) {
  WindowRecorder rec;
  HWND back = rec.Create();
  HWND front = rec.Create();
  rec.Create(WS_CHILD, 0, front);
  SetWindowTextW(front, L"front");
  // Two other-process windows share our class, and the first of these shares the title "front"
  // with the third.
  AddOther(0x4400001, rec.className(), L"front");
  AddOther(0x4400002, rec.className(), L"elsewhere");
  AddOther(0x4400003, L"SomeoneElse", L"front");

  std::vector<HWND> byClass = All(rec.className(), nullptr);
  // Four by class: our two top-level windows, with the child skipped, and the two others of our
  // class; ours come first, the later created front before back.
  ASSERT_EQ(byClass.size(), 4u);
  EXPECT_EQ(byClass[0], front);
  EXPECT_EQ(byClass[1], back);
  EXPECT_FALSE(IsWindow(byClass[2]));  // another process's windows are no windows of ours
  // By title and class: front and the other process's "front" of our class.
  EXPECT_EQ(All(rec.className(), L"front").size(), 2u);
  // With no class the title alone matches front and both other-process "front" windows, giving 3.
  EXPECT_EQ(All(nullptr, L"front").size(), 3u);
  EXPECT_EQ(FindWindowW(rec.className(), L"nowhere"), nullptr);
  EXPECT_EQ(FindWindowW(L"NoSuchClass", nullptr), nullptr);
  // Only top-level windows: no search under a parent, and a handle not found ends the walk.
  EXPECT_EQ(FindWindowExW(front, nullptr, rec.className(), nullptr), nullptr);
  // 0x1234 is no window found before, so there is nothing after it.
  EXPECT_EQ(FindWindowExW(nullptr, reinterpret_cast<HWND>(0x1234), rec.className(), nullptr), nullptr);
}

TEST_F(OtherProcess, PostsReachAnotherProcessWhileItsWindowExists) {
  AddOther(0x4400010, L"Elsewhere", L"x");
  HWND other = FindWindowW(L"Elsewhere", nullptr);
  ASSERT_NE(other, nullptr);
  // Both a user message and WM_CLOSE go through, and the driver records them by id in the order
  // posted.
  EXPECT_TRUE(PostMessageW(other, WM_USER + 206, 0, 0));
  EXPECT_TRUE(PostMessageW(other, WM_CLOSE, 0, 0));
  EXPECT_EQ(Driver().PostedToOtherProcess(0x4400010), (std::vector<UINT>{WM_USER + 206, WM_CLOSE}));
  // Once that window is gone, the same handle takes no more posts.
  Driver().RemoveOtherProcessWindow(0x4400010);
  EXPECT_FALSE(PostMessageW(other, WM_USER + 206, 0, 0));
}

TEST_F(OtherProcess, OnlyMessagesTheWindowAllowsComeInFromOtherProcesses) {
  constexpr UINT kAsk = WM_USER + 206;
  constexpr UINT kOther = WM_USER + 200;
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, DWORD>> filter;  // message, action, in order
    UINT posted;
    bool arrives;
  };
  // Allows do not count up: one disallow undoes two allows, and a reset drops every allow at once;
  // WM_CLOSE stays out while only kAsk is allowed.
  const Case cases[] = {
      {"nothing allowed", {}, kAsk, false},
      {"allowed", {{kAsk, MSGFLT_ALLOW}}, kAsk, true},
      {"another message allowed", {{kAsk, MSGFLT_ALLOW}}, kOther, false},
      {"system message not allowed", {{kAsk, MSGFLT_ALLOW}}, WM_CLOSE, false},
      {"allowed, then disallowed", {{kAsk, MSGFLT_ALLOW}, {kAsk, MSGFLT_DISALLOW}}, kAsk, false},
      {"allowed twice, disallowed once", {{kAsk, MSGFLT_ALLOW}, {kAsk, MSGFLT_ALLOW}, {kAsk, MSGFLT_DISALLOW}},
       kAsk, false},
      {"allowed, then reset", {{kAsk, MSGFLT_ALLOW}, {kOther, MSGFLT_ALLOW}, {0, MSGFLT_RESET}}, kOther, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRecorder rec;
    HWND w = rec.Create();
    for (auto [message, action] : c.filter) EXPECT_TRUE(ChangeWindowMessageFilterEx(w, message, action, nullptr));
    // Drops what creation recorded, so only the one post is counted.
    rec.Clear();
    PostFromOtherProcess(w, c.posted, 7, 9);
    PumpMessages();
    auto got = rec.Of(w, c.posted);
    // When it arrives it arrives once, with the wParam 7 and lParam 9 it was posted with.
    ASSERT_EQ(got.size(), c.arrives ? 1u : 0u);
    if (c.arrives) {
      EXPECT_EQ(got[0].wParam, 7u);
      EXPECT_EQ(got[0].lParam, 9);
    }
    DestroyWindow(w);
  }
}

TEST_F(OtherProcess, AFloodIsLetInOnceWhileItWaitsAndAFewTimesASecond) {
  constexpr UINT kAsk = WM_USER + 206;
  WindowRecorder rec;
  HWND w = rec.Create();
  ChangeWindowMessageFilterEx(w, kAsk, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(w, kAsk + 1, MSGFLT_ALLOW, nullptr);
  // Unread, the same message is queued once; another message or parameter is its own.
  for (int i = 0; i < 3000; ++i) PostFromOtherProcess(w, kAsk);
  // The same message with wParam 1 is its own entry, so 3000 merged posts plus this one give 2 of
  // kAsk.
  PostFromOtherProcess(w, kAsk, 1);
  PostFromOtherProcess(w, kAsk + 1);
  PumpMessages();
  EXPECT_EQ(rec.Of(w, kAsk).size(), 2u);
  EXPECT_EQ(rec.Of(w, kAsk + 1).size(), 1u);
  // Read each time, a flood still gets only a few in; the window's own posts are not counted.
  rec.Clear();
  // Each post is read before the next, so none merge; only the rate limits them, to between 1 and
  // 40 over the loop.
  for (int i = 0; i < 3000; ++i) {
    PostFromOtherProcess(w, kAsk);
    PumpMessages();
  }
  EXPECT_LE(rec.Of(w, kAsk).size(), 40u);
  EXPECT_GE(rec.Of(w, kAsk).size(), 1u);
  // The window's own posts pass whatever the rate: 50 more on top of at least 1 make at least 51.
  for (int i = 0; i < 50; ++i) PostMessageW(w, kAsk, 0, 0);
  PumpMessages();
  EXPECT_GE(rec.Of(w, kAsk).size(), 51u);
  DestroyWindow(w);
}

TEST_F(OtherProcess, FilterNeedsAWindowOfOursAndAKnownAction) {
  WindowRecorder rec;
  HWND top = rec.Create();
  HWND child = rec.Create(WS_CHILD, 0, top);
  // ExtStatus starts at 99 so that a success is seen to set it to 0.
  CHANGEFILTERSTRUCT status{sizeof(CHANGEFILTERSTRUCT), 99};
  EXPECT_TRUE(ChangeWindowMessageFilterEx(top, WM_USER + 206, MSGFLT_ALLOW, &status));
  EXPECT_EQ(status.ExtStatus, 0u);
  // A cbSize of 4 does not match the struct's size, and the call fails.
  CHANGEFILTERSTRUCT wrongSize{4, 0};
  EXPECT_FALSE(ChangeWindowMessageFilterEx(top, WM_USER + 206, MSGFLT_ALLOW, &wrongSize));
  // 3 is none of the known actions.
  EXPECT_FALSE(ChangeWindowMessageFilterEx(top, WM_USER + 206, 3, nullptr));
  // 0x1234 is no window of ours.
  EXPECT_FALSE(ChangeWindowMessageFilterEx(reinterpret_cast<HWND>(0x1234), WM_USER + 206, MSGFLT_ALLOW, nullptr));
  // A child window is never a target of another process, whatever it allows.
  EXPECT_TRUE(ChangeWindowMessageFilterEx(child, WM_USER + 206, MSGFLT_ALLOW, nullptr));
  rec.Clear();
  // Posts to the child and to a handle that is no window must both vanish without being delivered.
  PostFromOtherProcess(child, WM_USER + 206);
  PostFromOtherProcess(reinterpret_cast<HWND>(0x1234), WM_USER + 206);
  PumpMessages();
  EXPECT_TRUE(rec.Of(child, WM_USER + 206).empty());
  DestroyWindow(top);
}

}  // namespace
