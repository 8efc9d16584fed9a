// The version check and the hand-off to the upgrade program, against the simulator.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/GlobalModule.h"
#include "lib/BuildSwitches.h"
#include "platform/core/kernel/elevation.h"
#include "platform/core/kernel/process_launcher.h"
#include "platform/core/text/utf.h"
#include "platform/headless/headless_driver.h"
#include "tests/support/platform/LoopbackHttpServer.h"
#include "tests/support/client_fixture.h"
#include "tests/support/simulator_process.h"
#include "util/Folders.h"

using glider::headless::Driver;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::SimulatorProcess;
using glider::test::TempHome;

namespace {

// Paths of ours are UTF-8 on disk; std::filesystem would convert by the C locale.
std::filesystem::path P(const std::wstring& w) { return std::filesystem::path(glider::core::WideToUtf8(w)); }

struct Launch {
  glider::core::LaunchRequest request;
  bool loginVisible = true;
  bool backVisible = true;
};

class UpgradeFlow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    Driver().SetMessageBoxAnswerer(nullptr);
    std::wstring check = sim.Url("/Vemo/velk/official/app.ini");
    std::wstring program = sim.Url("/Vemo/velk/official/Vemovelk.exe");
    glider::test::WriteText(home.SettingsFile(),
                            "[Common]\nVersionCheck=" + std::string(check.begin(), check.end()) +
                                "\nVersionDownLoad=" + std::string(program.begin(), program.end()) + "\n");
    glider::core::SetProcessLauncherForTesting([this](const glider::core::LaunchRequest& r) {
      std::lock_guard<std::mutex> lock(mutex);
      Launch l{r, IsWindowVisible(module->formLogin.GetHwnd()) != 0,
               IsWindowVisible(module->formBack.GetHwnd()) != 0};
      launches.push_back(l);
      return 4242;
    });
    module = MakeModule();
  }
  void TearDown() override {
    glider::core::SetProcessLauncherForTesting(nullptr);
    glider::core::SetElevatedForTesting(-1);
  }
  std::vector<Launch> Launches() {
    std::lock_guard<std::mutex> lock(mutex);
    return launches;
  }
  // Starts the check as the login page's first navigation does and accepts the notice.
  void CheckAndAccept(const std::wstring& expectedText) {
    ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
    OnUi([&] { module->SubmitVersionFileTask(); });
    ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }, 10000));
    auto box = Driver().MessageBoxes().back();
    EXPECT_EQ(box.text, expectedText);
    EXPECT_EQ(box.caption, L"升级提醒");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(box.owner, module->formLogin.GetHwnd());
    Driver().AnswerMessageBox(IDOK);
  }

  TempHome home;
  SimulatorProcess sim;
  std::unique_ptr<CGlobalModule> module;
  std::mutex mutex;
  std::vector<Launch> launches;
};

TEST_F(UpgradeFlow, ASignedNewerVersionIsAnnouncedDownloadedAndStartedThenTheClientEnds) {
  for (int elevated : {1, 0}) {
    SCOPED_TRACE(elevated ? "elevated" : "not elevated");
    launches.clear();
    std::filesystem::remove(home.DataFolder() / "Upgrade" / "LastUpgrade.ini");
    glider::core::SetElevatedForTesting(elevated);
    ASSERT_EQ(sim.Get("/_control?reset=1&currentversion=3.0.0.1&signature=good"), 200);
    module = MakeModule();
    int code = RunClient(*module, [&] { CheckAndAccept(L"检测到最新版本[3.0.0.1]，确认更新！"); });
    EXPECT_EQ(code, 0);
    auto all = Launches();
    ASSERT_EQ(all.size(), 1u);
    const auto& r = all[0].request;
    std::wstring program = GetUpgradeProgramPath();
    EXPECT_EQ(r.target, glider::core::WideToUtf8(program));
    EXPECT_TRUE(program.ends_with(L"/Upgrade/VemoGliderUpgrade.exe"));
    if (elevated) {
      EXPECT_EQ(r.kind, glider::core::LaunchRequest::Kind::kProgram);
      EXPECT_EQ(r.commandLine, L" /S /KXUPGRADE");
      EXPECT_EQ(r.show, SW_HIDE);
    } else {
      EXPECT_EQ(r.kind, glider::core::LaunchRequest::Kind::kElevated);
      EXPECT_EQ(r.commandLine, L"/S /KXUPGRADE");
    }
    EXPECT_FALSE(all[0].loginVisible);
    // The library hides only the login window.
    EXPECT_EQ(all[0].backVisible, glider::build::kLibraryBuild);
    std::string last = glider::test::ReadText(P(GetLastUpgradePath()));
    EXPECT_NE(last.find("lastUpgradeVer=3.0.0.1"), std::string::npos) << last;
  }
  EXPECT_EQ(sim.LogLinesWith("\"path\": \"/Vemo/velk/official/app.ini\"").size() +
                sim.LogLinesWith("\"path\":\"/Vemo/velk/official/app.ini\"").size(),
            2u);
}

TEST_F(UpgradeFlow, AnUnverifiedProgramIsDeletedNeverStartedAndTheWindowsComeBack) {
  struct Case {
    const char* control;
    const wchar_t* notice;
  };
  const Case cases[] = {
      {"currentversion=3.0.0.1&signature=bad", L"检测到最新版本[3.0.0.1]，确认更新！"},
      {"currentversion=3.0.0.1&signature=none", L"检测到最新版本[3.0.0.1]，确认更新！"},
      // A validly signed older program replayed under a newer version.
      {"currentversion=3.0.0.2&signature=good&signedversion=3.0.0.1", L"检测到最新版本[3.0.0.2]，确认更新！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    launches.clear();
    ASSERT_EQ(sim.Get(std::string("/_control?reset=1&") + c.control), 200);
    module = MakeModule();
    int code = RunClient(*module, [&] {
      CheckAndAccept(c.notice);
      std::filesystem::path program = P(GetUpgradeProgramPath());
      ASSERT_TRUE(WaitUntil(
          [&] {
            return !sim.LogLinesWith("Vemovelk.exe").empty() && !std::filesystem::exists(program) &&
                   IsWindowVisible(module->formLogin.GetHwnd()) &&
                   IsWindowVisible(module->formBack.GetHwnd());
          },
          10000));
      OnUi([&] { EXPECT_TRUE(IsWindow(module->formLogin.GetHwnd())); });
      PostMessageW(module->formLogin.GetHwnd(), 1225, 0, 0);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Launches().empty());
    EXPECT_FALSE(std::filesystem::exists(P(GetLastUpgradePath())));
  }
}

TEST_F(UpgradeFlow, AStalledDownloadEndsAtItsDeadlineWithItsProgressShownMeanwhile) {
  // The server sends the headers and then nothing for 30 s: only the deadline ends it sooner.
  ASSERT_EQ(sim.Get("/_control?reset=1&currentversion=3.0.0.1&signature=good"), 200);
  ASSERT_EQ(sim.Get("/_control?fault=/Vemo/velk/official/Vemovelk.exe&kind=stall&max=30"), 200);
  module = MakeModule();
  module->upgradeDeadlineMs = 2000;
  int code = RunClient(*module, [&] {
    CheckAndAccept(L"检测到最新版本[3.0.0.1]，确认更新！");
    HWND login = module->formLogin.GetHwnd(), back = module->formBack.GetHwnd();
    auto progressShown = [&] {
      HWND progress = module->formUpgrade.GetHwnd();
      return IsWindow(progress) && IsWindowVisible(progress) && !IsWindowVisible(login) &&
             module->formUpgrade.progressLabel.GetText() == L"正在下载新版本，已完成 0%";
    };
    ASSERT_TRUE(WaitUntil(progressShown, 10000));
    // The worker tells of the failure before it deletes the partial file: the windows may be back first.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return IsWindowVisible(login) && IsWindowVisible(back) &&
                 !IsWindowVisible(module->formUpgrade.GetHwnd()) &&
                 !std::filesystem::exists(P(GetUpgradeProgramPath()));
        },
        20000));
    PostMessageW(login, 1225, 0, 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Launches().empty());
}

TEST_F(UpgradeFlow, NoNewerVersionShowsNothing) {
  ASSERT_EQ(sim.Get("/_control?reset=1&currentversion=3.0.0.0"), 200);
  size_t boxes = Driver().MessageBoxes().size();
  int code = RunClient(*module, [&] {
    ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
    OnUi([&] { module->SubmitVersionFileTask(); });
    ASSERT_TRUE(WaitUntil([&] { return !sim.LogLinesWith("app.ini").empty(); }, 10000));
    // The file is handled on a worker; the client is idle once the downloaded file is there.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(P(GetUpgradeFolder() + L"app.ini")); }));
    PostMessageW(module->formLogin.GetHwnd(), 1225, 0, 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Driver().MessageBoxes().size(), boxes);
  EXPECT_TRUE(Launches().empty());
}

// A version file announcing a newer version, held back until Release.
class HeldVersionFile {
 public:
  HeldVersionFile()
      : server_([this](const glider::test::HttpRequest&) {
          std::unique_lock<std::mutex> lock(mutex_);
          int mine = ++served_;
          changed_.wait(lock, [&] { return released_ >= mine || stopping_; });
          glider::test::HttpResponse response;
          response.body = "[version]\r\ncurrentversion=3.0.0.1\r\n";
          return response;
        }) {}
  ~HeldVersionFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Lets the first `count` requests be answered.
  void Release(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = count;
    changed_.notify_all();
  }
  glider::test::LoopbackHttpServer& Server() { return server_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int served_ = 0;
  int released_ = 0;
  bool stopping_ = false;
  glider::test::LoopbackHttpServer server_;
};

// Ending the client while its upgrade notice is up, or while the worker is about to ask for
// it, leaves no worker behind: the module goes only after its workers, and nothing the worker
// asked for runs later when the thread pumps messages again (as a library's host does).
TEST_F(UpgradeFlow, EndingTheClientUnderTheNoticeLeavesNoWorkerBehind) {
  HeldVersionFile version;
  ASSERT_TRUE(version.Server().ok());
  std::wstring check = version.Server().Url("/app.ini");
  std::wstring program = version.Server().Url("/Vemovelk.exe");
  glider::test::WriteText(home.SettingsFile(), "[Common]\nVersionCheck=" + std::string(check.begin(), check.end()) +
                                                   "\nVersionDownLoad=" +
                                                   std::string(program.begin(), program.end()) + "\n");
  size_t requests = 0;
  for (int round = 0; round < 16; ++round) {
    bool noticeUp = round % 2 == 0;
    SCOPED_TRACE(noticeUp ? "notice up" : "notice pending");
    Driver().SetMessageBoxAnswerer(nullptr);
    size_t boxes = Driver().MessageBoxes().size();
    module = MakeModule();
    std::filesystem::path file = P(GetUpgradeFolder() + L"app.ini");
    std::filesystem::remove(file);
    int code = RunClient(*module, [&] {
      ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
      OnUi([&] { module->SubmitVersionFileTask(); });
      ASSERT_TRUE(version.Server().WaitForRequests(requests + 1));
      if (noticeUp) {
        version.Release(static_cast<int>(requests + 1));
        ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }, 10000));
      }
      PostMessageW(module->formLogin.GetHwnd(), 1225, 0, 0);
    });
    EXPECT_EQ(code, 0);
    ++requests;
    if (!noticeUp) {
      // The answer arrives after the loop ended; the worker asks for the notice now.
      version.Release(static_cast<int>(requests));
      EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(file); }, 10000));
    }
    // Were anything still waiting for this thread, it would be answered from here on.
    Driver().SetMessageBoxAnswerer([](const glider::core::MessageBoxRequest&) { return IDOK; });
    module.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(Driver().MessageBoxes().size(), boxes + (noticeUp ? 1 : 0));
    EXPECT_EQ(version.Server().Requests().size(), requests);  // the program was never asked for
    EXPECT_TRUE(Launches().empty());
  }
}

// A version file longer than a version file ever is (64 KiB) is a failed check: no notice.
TEST_F(UpgradeFlow, AnOversizedVersionFileIsAFailedCheck) {
  std::string head = "[version]\r\ncurrentversion=3.0.0.1\r\n";
  for (size_t size : {size_t{65536}, size_t{65537}}) {
    SCOPED_TRACE(size);
    std::string body = head + std::string(size - head.size(), ';');
    glider::test::LoopbackHttpServer server([&](const glider::test::HttpRequest&) {
      glider::test::HttpResponse response;
      response.body = body;
      return response;
    });
    std::wstring check = server.Url("/app.ini");
    glider::test::WriteText(home.SettingsFile(), "[Common]\nVersionCheck=" + std::string(check.begin(), check.end()) +
                                                     "\nVersionDownLoad=" + std::string(check.begin(), check.end()) +
                                                     "x\n");
    module = MakeModule();
    // The file of an earlier check: a failed one deletes it once its result is handled.
    std::filesystem::path file = P(GetUpgradeFolder() + L"app.ini");
    glider::test::WriteText(file, "earlier");
    size_t boxes = Driver().MessageBoxes().size();
    bool accepted = size <= 65536;
    int code = RunClient(*module, [&] {
      ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
      OnUi([&] { module->SubmitVersionFileTask(); });
      if (accepted) {
        ASSERT_TRUE(WaitUntil([&] { return Driver().OpenMessageBoxes() == 1; }, 10000));
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(file); }, 10000));
      }
      PostMessageW(module->formLogin.GetHwnd(), 1225, 0, 0);
    });
    EXPECT_EQ(code, 0);
    module.reset();
    EXPECT_EQ(Driver().MessageBoxes().size(), boxes + (accepted ? 1 : 0));
  }
}

}  // namespace
