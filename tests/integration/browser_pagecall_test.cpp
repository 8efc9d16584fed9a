// Calls from the client into page functions, on the headless engine.
#include <gtest/gtest.h>

#include "browser/PageCall.h"
#include "browser/SuperCall.h"
#include "tests/support/browser_harness.h"

using glider::core::ScriptValue;
using glider::headless::Serve;
using glider::headless::WebPage;
using glider::test::BrowserHarness;

namespace {

// Every test in the fixture navigates to this page, which defines the two functions they call.
const std::wstring kGame = L"http://game.test/play";

class PageCall : public testing::Test {
 protected:
  void SetUp() override {
    Serve(kGame, WebPage{200, false, L"game", {L"jjssyyllDown", L"WebSuperCall"}});
    h.Navigate(kGame);
  }
  BrowserHarness h;
};

TEST_F(PageCall, ArgumentsReachThePageInTheirOrder) {
  // The numbers reach the page function in the order they were passed.
  ASSERT_TRUE(CallPageFunction(h.view, L"jjssyyllDown", 30, 40));
  ASSERT_EQ(h.Page().Calls().size(), 1u);
  const auto& call = h.Page().Calls()[0];
  EXPECT_EQ(call.name, L"jjssyyllDown");
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(call.args[0].number, 30);
  EXPECT_EQ(call.args[1].number, 40);
}

TEST_F(PageCall, TheSocialLoginResultReachesWebSuperCall) {
  // The UTF-8 text is widened before the page receives it. The first argument must be the number
  // WEBCALL_THIRD_LOGIN, not a string.
  std::string text = "{\n   \"loginaccount\" : \"\xE5\x8F\xAA\"\n}\n";
  ASSERT_TRUE(InvokeWebSuperCall(text, h.view));
  ASSERT_EQ(h.Page().Calls().size(), 1u);
  const auto& args = h.Page().Calls()[0].args;
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].kind, ScriptValue::Kind::Number);
  EXPECT_EQ(args[0].number, WEBCALL_THIRD_LOGIN);
  EXPECT_EQ(args[1].text, L"{\n   \"loginaccount\" : \"只\"\n}\n");
}

// A missing function fails without being invoked. A function that throws also fails, but its call
// is still recorded, giving a count of one.
TEST_F(PageCall, MissingOrThrowingFunctionsFailAndMissingOnesAreNotInvoked) {
  EXPECT_FALSE(CallPageFunction(h.view, L"jjssyyllUp", 1, 2));
  EXPECT_TRUE(h.Page().Calls().empty());
  h.Page().RemoveFunction(L"jjssyyllDown");
  EXPECT_FALSE(CallPageFunction(h.view, L"jjssyyllDown", 1, 2));
  EXPECT_TRUE(h.Page().Calls().empty());
  h.Page().DefineFunction(L"7A0E52B9C61F03E8A4D7B250C9E1");
  h.Page().MakeThrow(L"7A0E52B9C61F03E8A4D7B250C9E1");
  EXPECT_FALSE(CallPageFunction(h.view, L"7A0E52B9C61F03E8A4D7B250C9E1", 0, 0));
  EXPECT_EQ(h.Page().Calls().size(), 1u);
}

TEST_F(PageCall, ACommittedPageIsCalledWhileItsResourcesStillLoad) {
  const std::wstring slow = L"http://game.test/slow";
  // This page keeps loading after it is committed, as the following assert checks.
  Serve(slow, WebPage{200, false, L"slow", {L"jjssyyllDown", L"WebSuperCall"}, {}, true});
  h.Navigate(slow);
  ASSERT_TRUE(h.Page().Loading());
  EXPECT_TRUE(CallPageFunction(h.view, L"jjssyyllDown", 1, 2));
  EXPECT_TRUE(InvokeWebSuperCall("{}", h.view));
  EXPECT_FALSE(CallPageFunction(h.view, L"jjssyyllUp", 1, 2));  // not defined (yet)
  // Two calls are counted, because the call to the undefined function is not invoked.
  EXPECT_EQ(h.Page().Calls().size(), 2u);
  h.Clear();
  h.Page().FinishLoading();
  // Finishing the load produces only the document-complete notification.
  EXPECT_EQ(h.Codes(), std::vector<unsigned int>{WN_DOCUMENT_COMPLETE});
}

TEST_F(PageCall, CallsWithoutADocumentAreDropped) {
  BrowserHarness fresh;
  // Holding loads before navigating leaves no committed document, so calls fail until Resume.
  fresh.Page().HoldLoads(true);
  fresh.Navigate(kGame);
  ASSERT_TRUE(fresh.Page().Loading());
  EXPECT_FALSE(CallPageFunction(fresh.view, L"jjssyyllDown", 1, 2));
  EXPECT_FALSE(InvokeWebSuperCall("{}", fresh.view));
  EXPECT_TRUE(fresh.Page().Calls().empty());
  fresh.Page().Resume();
  EXPECT_TRUE(CallPageFunction(fresh.view, L"jjssyyllDown", 1, 2));
  EXPECT_EQ(fresh.Page().Calls().size(), 1u);
}

}  // namespace
