// The usage reports' system probes run on a worker while the client keeps taking input.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/GlobalModule.h"
#include "tests/support/client_fixture.h"

using glider::test::MakeModule;
using glider::test::OnUi;
using glider::test::RunClient;
using glider::test::TempHome;

namespace {

// Holds the probes until the test lets them go, and notes where they ran.
struct HeldProbe {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool released = false;
  bool releasedInTime = false;
  std::thread::id thread;

  UsageProbes Run() {
    std::unique_lock lock(mutex);
    started = true;
    thread = std::this_thread::get_id();
    changed.notify_all();
    releasedInTime = changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    return UsageProbes{true, L"00112233445566778899aabbccddeeff"};
  }
  bool WaitStarted() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

TEST(UsageProbes, RunOnAWorkerWhileTheUserInterfaceAnswersAndTheReportWaitsForThem) {
  TempHome home(L"/setupsucc");
  auto module = MakeModule();
  HeldProbe held;
  module->reporter.probe = [&] { return held.Run(); };
  std::thread::id ui;
  bool waitingWhileHeld = false;
  bool started = false;
  RunClient(*module, [&] {
    started = held.WaitStarted();
    // The user-interface thread answers while the probes are still held.
    OnUi([&] {
      ui = std::this_thread::get_id();
      waitingWhileHeld = module->reporter.prepared && !module->reporter.probed;
    });
    held.Release();
  });
  ASSERT_TRUE(started);
  EXPECT_TRUE(held.releasedInTime);
  EXPECT_NE(held.thread, ui);
  EXPECT_TRUE(waitingWhileHeld);
  EXPECT_TRUE(module->reporter.probed);
  std::wstring query = module->reporter.StatisticsQuery(2);
  EXPECT_NE(query.find(L"&ext_5=00112233445566778899aabbccddeeff&ext_6=1&"), std::wstring::npos);
}

}  // namespace
