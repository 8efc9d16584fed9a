// A player's way through the client on the headless engine: the login page, the game,
// back, and a social-account login.
#include <gtest/gtest.h>

#include <mutex>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "forms/FormThirdLogin.h"
#include "platform/core/kernel/process_launcher.h"
#include "platform/headless/headless_driver.h"
#include "platform/headless/headless_web.h"
#include "tests/support/client_fixture.h"

using glider::headless::Driver;
using glider::headless::FindWebView;
using glider::headless::WaitUntil;
using glider::headless::WebView;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

class LoginFlow : public testing::Test {
 protected:
  // Installed before MakeModule so every launch the client asks for is recorded rather than
  // started; the fixed return value is what the client receives from the launcher.
  void SetUp() override {
    Driver().SetWorkArea({0, 0, 1920, 1040});
    // The client may call this off the test thread, so it appends under the mutex that Launches
    // also takes.
    glider::core::SetProcessLauncherForTesting([this](const glider::core::LaunchRequest& r) {
      std::lock_guard<std::mutex> lock(mutex);
      launches.push_back(r);
      return 4243;
    });
    module = MakeModule();
  }
  // Clearing the launcher keeps later tests from calling this fixture's lambda after the fixture
  // is destroyed.
  void TearDown() override { glider::core::SetProcessLauncherForTesting(nullptr); }

  // Runs fn with the page of a window's view on the user-interface thread.
  void OnPage(const std::function<HWND()>& window, const std::function<void(WebView&)>& fn) {
    // The window is passed as a function so its handle is read on the user-interface thread when
    // needed, after the game form may exist; a failed ASSERT returns from this lambda before fn
    // runs.
    OnUi([&] {
      WebView* page = FindWebView(ViewOf(window()));
      ASSERT_NE(page, nullptr);
      fn(*page);
    });
  }
  HWND ViewOf(HWND form) {
    // Maps a form's handle to its view's handle; the game and social-login forms are null-checked
    // because they exist only while open, and any other handle gives nullptr.
    if (form == module->formLogin.GetHwnd()) return module->formLogin.view.m_hWnd;
    if (module->formGame && form == module->formGame->GetHwnd()) return module->formGame->view.m_hWnd;
    if (module->formThirdLogin && form == module->formThirdLogin->GetHwnd())
      return module->formThirdLogin->view.m_hWnd;
    return nullptr;
  }
  HWND Login() { return module->formLogin.GetHwnd(); }
  // The login window is laid out in the middle of the work area once its page has loaded.
  bool LoginLaidOut() {
    return WaitUntil([&] {
      RECT r{};
      // 418 is (1920 − 1084) / 2, the 1084-wide window centred in the work area set in SetUp;
      // before the page loads the window sits at −2000, so the wait holds until then.
      return IsWindow(Login()) && GetWindowRect(Login(), &r) && r.left == 418 && IsWindowVisible(Login());
    });
  }
  static bool Requested(WebView& page, const std::wstring& url) {
    for (const auto& r : page.Requests())
      if (r.url == url) return true;
    return false;
  }
  std::vector<glider::core::LaunchRequest> Launches() {
    // Returns a copy taken under the lock, so callers can poll while the recorder keeps appending.
    std::lock_guard<std::mutex> lock(mutex);
    return launches;
  }

  TempHome home;
  std::unique_ptr<CGlobalModule> module;
  std::mutex mutex;
  std::vector<glider::core::LaunchRequest> launches;
};

// Clicking the wd_entergame link is cancelled on the login page and opens the game on that same
// address, taking wd_server and wd_username from it.
TEST_F(LoginFlow, EnteringTheGameOpensItOnTheCancelledAddressAndReturningReloadsTheLoginPage) {
  const std::wstring enter =
      L"http://127.0.0.1:8730/game/play.php?wd_entergame=1&wd_server=S2&wd_username=bob&x=1";
  // Each body ends the client by posting WM_EXIT_APP to the login window; the code RunClient
  // returns is then expected to be 0.
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(LoginLaidOut());
    std::wstring loginUrl;
    OnPage([&] { return Login(); },
           [&](WebView& page) {
             loginUrl = page.Url();
             page.ClickLink(enter);
           });
    EXPECT_EQ(loginUrl, module->GetLoginUrl());
    ASSERT_TRUE(WaitUntil([&] { return module->formGame != nullptr; }));
    OnUi([&] {
      EXPECT_EQ(module->userName, L"bob&x=1");  // everything after the name, to the end
      EXPECT_EQ(module->gameServer, L"S2");
      EXPECT_EQ(FindWebView(module->formLogin.view.m_hWnd)->Url(), loginUrl);  // the login page stays
    });
    OnPage([&] { return module->formGame->GetHwnd(); },
           [&](WebView& page) {
             page.Settle();
             EXPECT_TRUE(Requested(page, enter));
           });
    size_t loginLoads = 0;
    OnPage([&] { return Login(); }, [&](WebView& page) { loginLoads = page.Requests().size(); });
    OnPage([&] { return module->formGame->GetHwnd(); },
           [&](WebView& page) { page.ClickLink(L"http://127.0.0.1:8730/game/back.php?wd_returnlogin=1"); });
    // The wd_returnlogin link closes the game form, leaving formGame null, and shows the login
    // window again.
    ASSERT_TRUE(WaitUntil([&] { return module->formGame == nullptr && IsWindowVisible(Login()); }));
    OnPage([&] { return Login(); },
           [&](WebView& page) { EXPECT_EQ(page.Requests().size(), loginLoads + 1); });
    PostMessageW(Login(), WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

// Opening a window on a wd_thirdlogin address loads it in its own form, and the login form takes
// the otype and server_id values from that address.
TEST_F(LoginFlow, ASocialLoginRunsInItsOwnWindowAndItsResultReachesTheLoginPage) {
  // Not on loopback: the library refuses new windows there.
  const std::wstring social =
      L"http://login.thornmere.test/thirdlogin/start.php?wd_thirdlogin=1&otype=wechat&server_id=7";
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(LoginLaidOut());
    OnPage([&] { return Login(); },
           [&](WebView& page) {
             // Defined before the window opens so the login page has the function that the
             // social-login result is delivered to.
             page.DefineFunction(L"WebSuperCall");
             page.OpenWindow(social);
           });
    ASSERT_TRUE(WaitUntil(
        [&] { return module->formThirdLogin && IsWindowVisible(module->formThirdLogin->GetHwnd()); }));
    HWND third = nullptr;
    OnUi([&] {
      third = module->formThirdLogin->GetHwnd();
      EXPECT_EQ(module->formLogin.GetLoginType(), L"wechat");
      EXPECT_EQ(module->formLogin.GetServerId(), L"7");
    });
    bool called = false;
    OnPage([&] { return third; },
           [&](WebView& page) {
             page.Settle();
             EXPECT_TRUE(Requested(page, social));
             EXPECT_TRUE(page.HasExternal());
             // DoSuperCall on the page's external object hands the result to the client, which
             // then closes this window.
             called = page.CallExternal(
                 L"DoSuperCall", {glider::core::ScriptValue::Number(101),
                                  glider::core::ScriptValue::String(
                                      LR"({"thirdlogin":"tl","loginaccount":"acc","gameurl":"http://g/"})")});
           });
    EXPECT_TRUE(called);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(third); }));
    std::vector<glider::headless::PageCall> calls;
    // Polled until the forwarded call arrives; calls keeps the last copy read.
    ASSERT_TRUE(WaitUntil([&] {
      calls = FindWebView(module->formLogin.view.m_hWnd)->Calls();
      return !calls.empty();
    }));
    ASSERT_EQ(calls[0].name, L"WebSuperCall");
    ASSERT_EQ(calls[0].args.size(), 2u);
    // The number arrives as 201, not the 101 the social page passed.
    EXPECT_EQ(calls[0].args[0].number, 201);
    const std::wstring& json = calls[0].args[1].text;
    // The keys come out in the order gameurl, loginaccount, thirdlogin, the reverse of how the
    // page sent them.
    EXPECT_LT(json.find(L"\"gameurl\""), json.find(L"\"loginaccount\""));
    EXPECT_LT(json.find(L"\"loginaccount\""), json.find(L"\"thirdlogin\""));
    EXPECT_NE(json.find(L"\"acc\""), std::wstring::npos);
    PostMessageW(Login(), WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

// The mailto link goes to the launcher as an address, and the login page neither navigates nor
// shows its network-error state.
TEST_F(LoginFlow, AMailLinkOpensOnTheDesktopAndIsNoNetworkError) {
  const std::wstring mail = L"mailto:service@thornmere.example";
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(LoginLaidOut());
    OnPage([&] { return Login(); }, [&](WebView& page) { page.ClickLink(mail); });
    ASSERT_TRUE(WaitUntil([&] { return !Launches().empty(); }));
    auto l = Launches().back();
    EXPECT_EQ(l.kind, glider::core::LaunchRequest::Kind::kAddress);
    EXPECT_EQ(l.target, "mailto:service@thornmere.example");
    OnUi([&] {
      EXPECT_EQ(module->formLogin.statusLabel.text, L"");  // no network-error layout
      EXPECT_EQ(FindWebView(module->formLogin.view.m_hWnd)->Url(), module->GetLoginUrl());
    });
    EXPECT_EQ(home.ReadSettings().find("[Error]"), std::string::npos);
    PostMessageW(Login(), WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

TEST_F(LoginFlow, OtherRefusedNavigationsOpenOutsideTheClientAndLoadErrorsAreRecorded) {
  // Served before the client starts, so the first load of the login page answers 404; the window
  // is still laid out and the failure is written to the settings file.
  glider::headless::Serve(module->GetLoginUrl(), glider::headless::WebPage{404});
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(LoginLaidOut());
    std::string settings = home.ReadSettings();
    EXPECT_NE(settings.find("[Error]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("ErrorUrl=http://127.0.0.1:8730/controller/client.php"), std::string::npos);
    // A new window on an address without wd_thirdlogin is not opened in the client but handed to
    // the launcher.
    OnPage([&] { return Login(); }, [&](WebView& page) { page.OpenWindow(L"http://example.test/news"); });
    ASSERT_TRUE(WaitUntil([&] { return !Launches().empty(); }));
    auto l = Launches().back();
    EXPECT_EQ(l.kind, glider::core::LaunchRequest::Kind::kAddress);
    EXPECT_EQ(l.target, "http://example.test/news");
    PostMessageW(Login(), WM_EXIT_APP, 0, 0);
  });
  // Removes the 404 page so later tests load the login page normally.
  glider::headless::ClearWeb();
  EXPECT_EQ(code, 0);
}

}  // namespace
