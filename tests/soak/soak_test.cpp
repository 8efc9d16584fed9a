// Entering and leaving the game many times costs nothing that stays: resident memory grows
// by less than 5 %, and the windows, GDI objects and threads are back where they started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/GlobalModule.h"
#include "app/Messages.h"
#include "forms/FormGame.h"
#include "platform/core/gdi/gdi_object.h"
#include "platform/core/window/message_queue.h"
#include "platform/core/window/window_manager.h"
#include "platform/headless/headless_driver.h"
#include "tests/support/client_fixture.h"

using glider::headless::Driver;
using glider::headless::WaitUntil;
using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

long ResidentKiB() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t Threads() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

struct Counts {
  size_t windows = 0;
  size_t gdi = 0;
  size_t threads = 0;
};

// Counted between two messages, once the game form that left is freed (the loop frees it
// when it takes its next message).
Counts Settled(HWND login) {
  PostMessageW(login, WM_NULL, 0, 0);
  // Calls run only while the loop looks for a message, so an empty queue here means the
  // message was taken and handled.
  EXPECT_TRUE(WaitUntil([] {
    bool taken = false;
    OnUi([&] {
      auto queue = glider::core::CurrentQueue();
      std::lock_guard<std::mutex> lock(queue->mutex);
      taken = queue->posted.empty();
    });
    return taken;
  }));
  Counts c;
  OnUi([&] {
    c.windows = glider::core::WindowManager::Get().All().size();
    c.gdi = glider::core::gdi::LiveCount();
  });
  c.threads = Threads();
  return c;
}

int Cycles() {
  const char* text = std::getenv("GLIDER_SOAK_CYCLES");
  return text != nullptr ? std::atoi(text) : 100;
}

TEST(Soak, EnteringAndLeavingTheGameManyTimesLeavesNothingBehind) {
  TempHome home;
  Driver().SetMessageBoxAnswerer([](const glider::core::MessageBoxRequest&) { return IDYES; });
  auto module = MakeModule();
  const int cycles = Cycles();
  const int warmUp = cycles / 10 + 1;
  long startKiB = 0, endKiB = 0;
  Counts start, end;
  auto cycle = [&] {
    PostMessageW(module->formLogin.GetHwnd(), WM_ENTER_GAME, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return module->formGame && IsWindowVisible(module->formGame->GetHwnd()); }, 20000));
    HWND game = module->formGame->GetHwnd();
    PostMessageW(game, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return module->formGame == nullptr && !IsWindow(game); }, 20000));
  };
  int code = RunClient(
      *module,
      [&] {
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(module->formLogin.GetHwnd()); }));
        // Caches and pools settle in the first rounds; the measure starts after them.
        for (int i = 0; i < warmUp; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
        start = Settled(module->formLogin.GetHwnd());
        startKiB = ResidentKiB();
        for (int i = 0; i < cycles; ++i) ASSERT_NO_FATAL_FAILURE(cycle()) << "cycle " << i;
        end = Settled(module->formLogin.GetHwnd());
        endKiB = ResidentKiB();
        PostMessageW(module->formLogin.GetHwnd(), WM_EXIT_APP, 0, 0);
      },
      3600000);
  EXPECT_EQ(code, 0);
  Driver().SetMessageBoxAnswerer(nullptr);
  std::printf("soak: %d cycles, resident %ld KiB -> %ld KiB, windows %zu -> %zu, GDI objects %zu -> %zu, "
              "threads %zu -> %zu\n",
              cycles, startKiB, endKiB, start.windows, end.windows, start.gdi, end.gdi, start.threads,
              end.threads);
  EXPECT_LT(endKiB, startKiB + startKiB / 20);
  EXPECT_EQ(end.windows, start.windows);
  EXPECT_EQ(end.gdi, start.gdi);
  EXPECT_EQ(end.threads, start.threads);
}

}  // namespace
