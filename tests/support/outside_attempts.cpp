/*
 * Records each process launch the client asks for and makes launches of the build's first-tried
 * kind fail. The constructor puts a do-nothing iexplore on PATH and installs the recording
 * launcher. ExpectBoth waits until exactly two launches are recorded, then checks their order,
 * targets, arguments and show value.
 */
#include "tests/support/outside_attempts.h"

#include <gtest/gtest.h>

#include "lib/BuildSwitches.h"
#include "platform/headless/headless_driver.h"

namespace glider::test {

namespace {
using Kind = core::LaunchRequest::Kind;
}  // namespace

OutsideAttempts::OutsideAttempts(TempHome& home) : iexplore_(home.PutOnPath("iexplore")) {
  const Kind failing = build::PerBuild(Kind::kProgram, Kind::kAddress);
  core::SetProcessLauncherForTesting([this, failing](const core::LaunchRequest& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    launches_.push_back(r);
    // Each request is recorded under the mutex before it is answered, because ExpectBoth reads the
    // list from the test thread; the failing kind returns -1 and any other kind returns 4243.
    return r.kind == failing ? -1 : 4243;
  });
}

OutsideAttempts::~OutsideAttempts() { core::SetProcessLauncherForTesting(nullptr); }

void OutsideAttempts::ExpectBoth(const std::string& address, int show) {
  ASSERT_TRUE(headless::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return launches_.size() == 2;
  }));
  std::lock_guard<std::mutex> lock(mutex_);
  // The program build expects iexplore at 0 and the address at 1; the library build swaps the two.
  const size_t iexploreAt = build::PerBuild(0u, 1u), addressAt = 1u - iexploreAt;
  EXPECT_EQ(launches_[iexploreAt].kind, Kind::kProgram);
  EXPECT_EQ(launches_[iexploreAt].target, iexplore_.string());
  EXPECT_EQ(launches_[iexploreAt].arguments, std::vector<std::string>{address});
  EXPECT_EQ(launches_[addressAt].kind, Kind::kAddress);
  EXPECT_EQ(launches_[addressAt].target, address);
  for (const auto& l : launches_) EXPECT_EQ(l.show, show);
}

}  // namespace glider::test
