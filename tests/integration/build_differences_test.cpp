// Where the program and the shared library differ, each build against its own values:
// the settings file and data folder, the window class and title, report answers without
// a length, and the background window's children.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "lib/BuildSwitches.h"
#include "net/HTTPDownloader.h"
#include "platform/core/resource_module.h"
#include "platform/core/text/utf.h"
#include "platform/headless/headless_driver.h"
#include "platform/synchapi.h"
#include "platform/winresource.h"
#include "tests/support/DownloadRecorder.h"
#include "tests/support/platform/LoopbackHttpServer.h"
#include "tests/support/client_fixture.h"
#include "util/Folders.h"

using glider::build::PerBuild;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

namespace fs = std::filesystem;

// Paths are built from UTF-8 so they compare equal to fs::path values holding non-ASCII folder
// names.
fs::path P(const std::wstring& w) { return fs::path(glider::core::WideToUtf8(w)); }

TEST(BuildDifferences, SettingsAndDataLiveWhereTheBuildKeepsThem) {
  TempHome home;
  const fs::path programSettings = home.Root() / ".config" / fs::path(u8"Vemo游戏/velk/Glider.ini");
  const fs::path librarySettings = home.Root() / "host" / "config.ini";
  // PerBuild takes the program's value first and the library's second.
  const fs::path dataFolder =
      PerBuild(home.Root() / ".config" / fs::path(u8"Vemo游戏/velk/"), home.Root() / ".config" / "velk/");
  // Creating the module alone makes the data folder and counts one run in the settings file.
  auto module = MakeModule();
  EXPECT_EQ(P(GetSettingsPath()), PerBuild(programSettings, librarySettings));
  EXPECT_EQ(P(GetDataFolder()), dataFolder);
  EXPECT_TRUE(fs::is_directory(dataFolder));
  // The run was counted in this build's file only.
  EXPECT_TRUE(fs::exists(PerBuild(programSettings, librarySettings)));
  // The other build's settings file is never created.
  EXPECT_FALSE(fs::exists(PerBuild(librarySettings, programSettings)));
  EXPECT_NE(glider::test::ReadText(PerBuild(programSettings, librarySettings)).find("RunCount=1"),
            std::string::npos);
  EXPECT_EQ(P(GetUpgradeFolder()), dataFolder / "Upgrade/");
}

TEST(BuildDifferences, WindowClassTitleAndIconAreTheBuildsOwn) {
  TempHome home;
  auto module = MakeModule();
  const int code = RunClient(*module, [&] {
    ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
    OnUi([&] {
      EXPECT_STREQ(module->windowClass, PerBuild(L"VemoGlider", L"Glider"));
      EXPECT_STREQ(module->title, PerBuild(L"Vemo游戏微端", L"Dawnmarch"));
      wchar_t name[100] = {};
      GetClassNameW(module->formLogin.GetHwnd(), name, 100);
      EXPECT_STREQ(name, PerBuild(L"VemoGlider", L"Glider"));
      // The ids are swapped between the two lines: this build's icon loads and the other build's
      // id finds nothing.
      EXPECT_NE(LoadIconW(module->hInstance, MAKEINTRESOURCEW(PerBuild(151, 136))), nullptr);
      EXPECT_EQ(LoadIconW(module->hInstance, MAKEINTRESOURCEW(PerBuild(136, 151))), nullptr);
    });
    // Posting WM_EXIT_APP ends the client, so RunClient returns its exit code.
    PostMessageW(module->formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

TEST(BuildDifferences, AReportAnswerWithoutALengthIsKeptByTheLibraryOnly) {
  TempHome home;
  glider::test::LoopbackHttpServer server([](const glider::test::HttpRequest&) {
    glider::test::HttpResponse r;
    // The 25000-byte body is sent without a length header.
    r.body = glider::test::PatternBody(25000);  // more than two blocks
    r.sendLength = false;
    return r;
  });
  ASSERT_TRUE(server.ok());
  auto module = MakeModule();
  module->downloader->started = true;  // no workers: the task stays queued to be read
  module->SubmitReportTask(server.Url("/ps.gif?id=38"), TaskThirdInstallReport, L"ThirdInstallStat.tmp");
  // Take removes the queued task so the test can inspect it and run it on its own workers.
  DownloadTask* task = module->downloader->Take();
  module->downloader->started = false;
  ASSERT_NE(task, nullptr);
  // Only the library marks the length as optional.
  EXPECT_EQ(task->lengthOptional, PerBuild(0u, 1u));

  // An answer file of an earlier report: a failure removes it, a success replaces it.
  const fs::path answer = P(task->destPath);
  // An earlier answer file is written first so both outcomes can be seen: removed or replaced.
  glider::test::WriteText(answer, "earlier");
  glider::test::DownloadRecorder recorder;
  recorder.Fill(*task, TaskThirdInstallReport);
  HTTPDownloader workers;
  ASSERT_TRUE(workers.StartWorkers());
  ASSERT_EQ(workers.AddTask(*task), 1);
  delete task;
  ASSERT_TRUE(recorder.WaitForDone(1));
  workers.StopWorkers();
  // The program counts the missing length as a bad status and removes the answer; the library
  // succeeds and keeps the whole body.
  EXPECT_EQ(recorder.Done()[0].result, PerBuild<int32_t>(DownloadBadStatus, DownloadOk));
  if (glider::build::kLibraryBuild) {
    EXPECT_EQ(glider::test::ReadText(answer), glider::test::PatternBody(25000));
    auto progress = recorder.Progress();
    ASSERT_FALSE(progress.empty());
    // Each progress value stays within 0 to 100 even though no total length was sent.
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(), [](uintptr_t p) { return p <= 100; }));
  } else {
    EXPECT_FALSE(fs::exists(answer));
  }
}

TEST(BuildDifferences, TheLibrarysBackgroundHoldsItsPictureAndAnAnimationThatPostsItsPaints) {
  TempHome home;
  auto module = MakeModule();
  const int code = RunClient(*module, [&] {
    ASSERT_TRUE(WaitUntil([&] { return IsWindow(module->formLogin.GetHwnd()); }));
    OnUi([&] {
      CFormBack& back = module->formBack;
      if (!glider::build::kLibraryBuild) {
        // The program's background has no children, so the rest of the checks apply to the library
        // only.
        EXPECT_TRUE(back.children.empty());
        return;
      }
      ASSERT_EQ(back.children.size(), 2u);
      EXPECT_EQ(back.children[0], &back.backImage);
      EXPECT_EQ(back.children[1], &back.animation);
      const RECT& image = back.backImage.bounds;
      EXPECT_TRUE(image.left == 0 && image.top == 0 && image.right == 1084 && image.bottom == 685);
      EXPECT_EQ(back.backImage.GetImageWidth(), 1084);
      EXPECT_EQ(back.backImage.GetImageHeight(), 685);
      const RECT& a = back.animation.bounds;
      EXPECT_TRUE(a.left == 88 && a.top == 29 && a.right == 723 && a.bottom == 229);
      EXPECT_TRUE(back.animation.postPaint);
      EXPECT_EQ(back.animation.frameInterval, 140);
      // No frames are loaded, which is why the animation's thread is expected to end on its own
      // below.
      EXPECT_TRUE(back.animation.frames.empty());
    });
    if (glider::build::kLibraryBuild) {
      // With no frames its thread ends at once.
      EXPECT_TRUE(WaitUntil([&] {
        bool ended = false;
        OnUi([&] {
          HANDLE t = module->formBack.animation.thread;
          // The thread counts as ended only once its handle exists and is signalled; it is read on
          // the user-interface thread.
          ended = t != nullptr && WaitForSingleObject(t, 0) == WAIT_OBJECT_0;
        });
        return ended;
      }));
    }
    PostMessageW(module->formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
