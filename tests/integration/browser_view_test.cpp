// The browser view on the headless engine: what it reports, records and refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/BuildSwitches.h"
#include "platform/core/window/window_manager.h"
#include "platform/exdisp.h"
#include "tests/support/browser_harness.h"

using glider::headless::Serve;
using glider::headless::WebPage;
using glider::test::BrowserHarness;

namespace {

// kStart is the page every fixture test begins on; refused, cancelled and failed navigations are
// checked by the page still being here afterwards.
const std::wstring kStart = L"http://site.test/start";
const std::wstring kNext = L"http://site.test/next";

// Each test starts from an empty served web and one finished load of kStart, with that load's
// notes cleared, so h.Codes() holds only what the test itself causes.
class BrowserView : public testing::Test {
 protected:
  // ClearWeb runs first so pages served by an earlier test cannot answer this one; Clear comes
  // after Navigate so the start load's three notes are not counted.
  void SetUp() override {
    glider::headless::ClearWeb();
    h.Navigate(kStart);
    h.Clear();
  }
  BrowserHarness h;
};

TEST(BrowserViewStart, BlankStartAndFirstNavigationReportInOrder) {
  BrowserHarness h;
  EXPECT_TRUE(h.Codes().empty());  // "about:blank" is neither reported nor completes anything
  EXPECT_FALSE(h.Page().AcceptsDrops());
  h.Navigate(kStart);
  using V = std::vector<unsigned int>;
  // A real first load reports exactly three codes in this order: before navigating, navigation
  // complete, then document complete.
  EXPECT_EQ(h.Codes(), (V{WN_BEFORE_NAVIGATE, WN_NAVIGATE_COMPLETE, WN_DOCUMENT_COMPLETE}));
  EXPECT_EQ(h.view.GetLastUrl(), kStart);
  EXPECT_FALSE(h.Page().Scrollbars());
}

TEST(BrowserViewStart, TheEngineDrawsTheViewSoItsWindowKeepsOnePixelAtAnySize) {
  BrowserHarness h;
  auto& windows = glider::core::WindowManager::Get();
  auto children = windows.ChildrenOf(h.parent);
  ASSERT_EQ(children.size(), 1u);
  HWND view = children.front()->handle;
  // The sizes grow, shrink to zero and grow again, so a buffer kept from an earlier, larger size
  // would show up in the capacity check.
  for (SIZE size : {SIZE{800, 600}, SIZE{1084, 685}, SIZE{0, 0}, SIZE{300, 200}}) {
    SetWindowPos(view, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // painting it still works
    glider::core::Window* w = windows.Find(view);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width(), size.cx);
    // The view's own buffer is at most one pixel wide: a width of 800 gives 1 and a width of 0
    // gives 0, and a capacity of at most 1 shows no full-size buffer was ever allocated.
    EXPECT_EQ(w->pixels.width, std::min<LONG>(size.cx, 1));
    EXPECT_LE(w->pixels.pixels.capacity(), 1u);
  }
  glider::core::Window* parent = windows.Find(h.parent);
  EXPECT_EQ(parent->pixels.width, parent->Width());  // its own window keeps its pixels
  EXPECT_GT(parent->pixels.width, 1);
}

TEST_F(BrowserView, ExeAnywhereInTheAddressIsBlockedInCapitalsNot) {
  struct Case {
    std::wstring url;
    unsigned int code;
  } cases[] = {
      {L"http://site.test/setup.exe", WN_NAVIGATE_BLOCKED},
      {L"http://site.test/get?file=x.exe&y=1", WN_NAVIGATE_BLOCKED},
      {L"http://site.test/SETUP.EXE", WN_BEFORE_NAVIGATE},
  };
  for (const Case& c : cases) {
    // Each case gets its own harness, because an allowed click moves the page away from kStart and
    // the next case would otherwise start somewhere else.
    BrowserHarness fresh;
    fresh.Navigate(kStart);
    fresh.Clear();
    fresh.Page().ClickLink(c.url);
    ASSERT_FALSE(fresh.notes.empty()) << testing::PrintToString(c.url);
    EXPECT_EQ(fresh.notes[0].code, c.code);
    EXPECT_EQ(fresh.notes[0].lastUrl, c.url);
    bool blocked = c.code == WN_NAVIGATE_BLOCKED;
    // For the capitalised case the code is WN_BEFORE_NAVIGATE, so blocked is false: the page ends
    // on that address and two codes are recorded.
    EXPECT_EQ(fresh.Page().Url(), blocked ? kStart : c.url);
    EXPECT_EQ(fresh.Codes().size(), blocked ? 1u : 2u);  // a loaded page also completes its document
  }
}

TEST_F(BrowserView, ScriptAndBlankAddressesAreNeitherRecordedReportedNorCancelled) {
  // The form submission gives the view a recorded address and post body, so the loop can show that
  // these addresses leave both untouched.
  h.Page().SubmitForm(kNext, "a=1");
  h.Clear();
  for (const wchar_t* url : {L"javascript:void(0)", L"about:blank"}) {
    h.Page().ClickLink(url);
    // The page still goes to the address; nothing cancels it.
    EXPECT_EQ(h.Page().Url(), url);
    EXPECT_EQ(h.view.GetLastUrl(), kNext);
    EXPECT_EQ(h.view.lastPostData, "a=1");
  }
  // Other codes may still appear for these loads; only a before-navigate or a blocked note is
  // ruled out.
  for (unsigned int code : h.Codes()) {
    EXPECT_NE(code, WN_BEFORE_NAVIGATE);
    EXPECT_NE(code, WN_NAVIGATE_BLOCKED);
  }
}

TEST_F(BrowserView, HandlerCancelsANavigationAndThePageStays) {
  // The handler runs for each note; setting cancelNavigation while WN_BEFORE_NAVIGATE is being
  // handled is what stops the load.
  h.answer = [&](unsigned int code, WebNotifyWord) {
    if (code == WN_BEFORE_NAVIGATE) h.view.cancelNavigation = true;
  };
  h.Page().ClickLink(L"http://site.test/?wd_entergame=1");
  EXPECT_EQ(h.Codes(), std::vector<unsigned int>{WN_BEFORE_NAVIGATE});
  EXPECT_EQ(h.Page().Url(), kStart);
}

TEST_F(BrowserView, NewWindowIsRefusedReportedAndTheNextNavigationCompletesAgain) {
  const std::wstring popup = L"http://site.test/?wd_thirdlogin=1&otype=qq&server_id=7";
  // The title is set first so the check below shows the refused window did not touch the page.
  h.Page().SetTitle(L"kept");
  h.Clear();
  h.Page().OpenWindow(popup);
  ASSERT_EQ(h.Codes(), std::vector<unsigned int>{WN_NAVIGATE_BLOCKED});
  EXPECT_EQ(h.notes[0].lastUrl, popup);
  EXPECT_EQ(h.Page().Url(), kStart);
  EXPECT_EQ(h.Page().Title(), L"kept");
  // After the refusal the view waits for a new top-level load with no top frame recorded, which is
  // why the next click reports the full three codes again.
  EXPECT_TRUE(h.view.navigatePending);
  EXPECT_EQ(h.view.topFrame, nullptr);
  EXPECT_FALSE(h.view.newWindowPending);
  h.Clear();
  h.Page().ClickLink(kNext);
  using V = std::vector<unsigned int>;
  EXPECT_EQ(h.Codes(), (V{WN_BEFORE_NAVIGATE, WN_NAVIGATE_COMPLETE, WN_DOCUMENT_COMPLETE}));
}

TEST_F(BrowserView, TheLibraryRefusesNewWindowsOnLoopbackAddressesWithoutAWord) {
  const std::wstring addresses[] = {L"http://127.0.0.1:8730/popup", L"http://site.test/?back=127.0.0.1"};
  for (const std::wstring& popup : addresses) {
    h.Clear();
    h.Page().OpenWindow(popup);
    h.Settle();
    // The library build drops the window without any note and keeps its recorded address; the
    // program build reports it as blocked like any other window.
    if (glider::build::kLibraryBuild) {
      EXPECT_TRUE(h.Codes().empty());
      EXPECT_FALSE(h.view.newWindowPending);
      EXPECT_NE(h.view.GetLastUrl(), popup);
    } else {
      EXPECT_EQ(h.Codes(), std::vector<unsigned int>{WN_NAVIGATE_BLOCKED});
      EXPECT_EQ(h.view.GetLastUrl(), popup);
    }
    EXPECT_EQ(h.Page().Url(), kStart);
    // In neither build is the refused address ever requested.
    for (const auto& request : h.Page().Requests()) EXPECT_NE(request.url, popup);
  }
  // Other addresses take the usual road in both builds.
  h.Clear();
  // The name localhost is not treated like the numeric loopback address here.
  h.Page().OpenWindow(L"http://localhost:8730/popup");
  EXPECT_EQ(h.Codes(), std::vector<unsigned int>{WN_NAVIGATE_BLOCKED});
}

TEST_F(BrowserView, ARefusedWindowLeavesThePagesOwnNextNavigationAlone) {
  const std::wstring popup = L"http://site.test/popup";
  // window.open(popup); location.href = next
  h.Page().OpenWindow(popup);
  h.Page().ScriptNavigate(kNext);
  using V = std::vector<unsigned int>;
  // The refused window's single blocked note comes first, and the script's own navigation then
  // runs to completion.
  EXPECT_EQ(h.Codes(),
            (V{WN_NAVIGATE_BLOCKED, WN_BEFORE_NAVIGATE, WN_NAVIGATE_COMPLETE, WN_DOCUMENT_COMPLETE}));
  EXPECT_EQ(h.notes[0].lastUrl, popup);
  EXPECT_EQ(h.Page().Url(), kNext);
  for (const auto& request : h.Page().Requests()) EXPECT_NE(request.url, popup) << "nothing to race the page";
}

TEST_F(BrowserView, AnErrorStatusIsReportedBeforeItsDocumentAndThePageStays) {
  Serve(L"http://site.test/missing", WebPage{404, false, L"404 Not Found"});
  h.Page().SetTitle(L"kept");
  h.Page().DefineFunction(L"jjssyyllDown");
  h.Clear();
  h.Page().ClickLink(L"http://site.test/missing");
  // The error takes the place of both completion codes; the kept title and function show the error
  // document never replaced the page.
  EXPECT_EQ(h.Codes(), (std::vector<unsigned int>{WN_BEFORE_NAVIGATE, WN_NAVIGATE_ERROR}));
  EXPECT_EQ(h.Page().Url(), kStart);
  EXPECT_EQ(h.Page().Title(), L"kept");
  EXPECT_TRUE(h.Page().HasFunction(L"jjssyyllDown"));
}

TEST_F(BrowserView, FailedLoadsAreErrorsAndAbortsAreNot) {
  Serve(L"http://site.test/missing", WebPage{404});
  Serve(L"http://unreachable.test/", WebPage{200, true});
  for (const wchar_t* url : {L"http://site.test/missing", L"http://unreachable.test/"}) {
    h.Clear();
    h.Navigate(url);
    // A 404 status and a failed load end with the same two codes.
    EXPECT_EQ(h.Codes(), (std::vector<unsigned int>{WN_BEFORE_NAVIGATE, WN_NAVIGATE_ERROR})) << url;
  }
  h.Clear();
  // Held loads cannot finish, so the second Navigate stops the first; Resume then lets the
  // remaining load run.
  h.Page().HoldLoads(true);
  h.Navigate(L"http://site.test/slow");
  h.Navigate(kNext);  // stops the first load: an abort
  h.Page().HoldLoads(false);
  h.Page().Resume();
  using V = std::vector<unsigned int>;
  // The stopped load leaves only its before-navigate note and no WN_NAVIGATE_ERROR.
  EXPECT_EQ(h.Codes(),
            (V{WN_BEFORE_NAVIGATE, WN_BEFORE_NAVIGATE, WN_NAVIGATE_COMPLETE, WN_DOCUMENT_COMPLETE}));
}

TEST_F(BrowserView, OnlyTheTopFrameCompletesTheDocumentAndEveryFrameLosesItsScrollBars) {
  // The served page carries two frame addresses, so one top-level load brings in three frames.
  Serve(kNext, WebPage{200, false, L"", {}, {L"http://site.test/frame1", L"http://site.test/frame2"}});
  h.Navigate(kNext);
  int complete = 0, documents = 0;
  for (unsigned int code : h.Codes()) {
    complete += code == WN_NAVIGATE_COMPLETE;
    documents += code == WN_DOCUMENT_COMPLETE;
  }
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(documents, 1);
  // The document-complete note comes last, after any notes from the frames.
  EXPECT_EQ(h.notes.back().code, WN_DOCUMENT_COMPLETE);
  // Every one of the three frame ids has its scroll bars off.
  for (glider::core::FrameId f : {0, 1, 2}) EXPECT_FALSE(h.Page().Scrollbars(f)) << f;
  h.Clear();
  h.Page().NavigateFrame(1, L"http://site.test/frame3");
  // A frame's own navigation reports before-navigate and nothing else.
  EXPECT_EQ(h.Codes(), std::vector<unsigned int>{WN_BEFORE_NAVIGATE});
}

TEST_F(BrowserView, PostBodyIsRecordedAndTheNextNavigationClearsIt) {
  h.Page().SubmitForm(kNext, "user=a&pass=b");
  ASSERT_FALSE(h.notes.empty());
  EXPECT_EQ(h.notes[0].lastPostData, "user=a&pass=b");
  // A click carries no body, so the recorded body is emptied.
  h.Page().ClickLink(kStart);
  EXPECT_EQ(h.view.lastPostData, "");
  h.Navigate(kNext, "k=v");
  const auto& request = h.Page().Requests().back();
  EXPECT_EQ(request.body, "k=v");
  // A navigation given a body sends it with a form-encoding content type header.
  EXPECT_EQ(request.headers, L"Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(h.view.lastPostData, "k=v");
  // A body the engine's form would re-encode is not sent at all.
  size_t requests = h.Page().Requests().size();
  h.Clear();
  h.Navigate(kStart, "k=a b");
  // The request count is unchanged, so no request was made for the body with a space.
  EXPECT_EQ(h.Page().Requests().size(), requests);
  EXPECT_TRUE(h.Codes().empty());
}

TEST_F(BrowserView, TitlesContextMenuAndFocusReachThePage) {
  h.Page().SetTitle(L"登录");
  ASSERT_EQ(h.Codes(), std::vector<unsigned int>{WN_TITLE_CHANGE});
  EXPECT_EQ(h.notes[0].text, L"登录");
  EXPECT_TRUE(h.Page().ContextMenu(POINT{5, 5}));  // the document's handler leaves the standard menu
  int focus = h.Page().FocusCount();
  // FocusPage reaches the page exactly once per call.
  h.view.FocusPage();
  EXPECT_EQ(h.Page().FocusCount(), focus + 1);
  EXPECT_FALSE(h.Page().HasExternal());  // nobody answered WN_GET_EXTERNAL
}

TEST_F(BrowserView, InputForTheViewIsForwardedAndOtherInputIsNot) {
  MSG key{h.view.m_hWnd, WM_KEYDOWN, 'C', 0, 0, {}};
  MSG other{h.parent, WM_KEYDOWN, 'C', 0, 0, {}};
  // Nothing is translated on the way: the engine gets the key itself.
  EXPECT_FALSE(h.view.PreTranslateMessage(&key));
  EXPECT_FALSE(h.view.PreTranslateMessage(&other));
  DOCHOSTUIINFO info{};
  EXPECT_EQ(h.view.GetHostInfo(&info), S_OK);
  // The flags and the size of the host info are pinned as whole values.
  EXPECT_EQ(info.dwFlags, 0x20000Eu);
  EXPECT_EQ(info.cbSize, 20u);
}

}  // namespace

namespace {

TEST(BrowserViewLifetime, TheWindowGoesWithTheViewAndLongStartAddressesAreWhole) {
  // A 5000-character query checks that the start address reaches the engine without being cut.
  std::wstring start = L"http://site.test/?q=" + std::wstring(5000, L'x');
  HWND hwnd = nullptr;
  {
    BrowserHarness h;
    // A second view is created on the harness's parent window, with a window of its own.
    CBrowserView second;
    hwnd = second.CreateBrowser(start, h.parent, RECT{0, 0, 10, 10});
    ASSERT_TRUE(IsWindow(hwnd));
    // Settle lets the start load finish before its address is read.
    glider::headless::FindWebView(hwnd)->Settle();
    EXPECT_EQ(glider::headless::FindWebView(hwnd)->Url(), start);
  }
  // Leaving the scope destroyed the view, and its window went with it.
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
