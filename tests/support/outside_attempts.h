// A desktop where "iexplore" is installed but the build's first attempt to open an address
// outside the client fails, so that the second follows; both attempts are recorded.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/kernel/process_launcher.h"
#include "tests/support/client_fixture.h"

namespace glider::test {

class OutsideAttempts {
 public:
  // Installs its own process launcher until destroyed.
  explicit OutsideAttempts(TempHome& home);
  ~OutsideAttempts();
  OutsideAttempts(const OutsideAttempts&) = delete;
  OutsideAttempts& operator=(const OutsideAttempts&) = delete;

  // Waits for both attempts on the address and checks them: "iexplore" with the address
  // first in the program, the address itself first in the library, each shown with `show`.
  void ExpectBoth(const std::string& address, int show);

 private:
  std::filesystem::path iexplore_;
  std::mutex mutex_;
  std::vector<core::LaunchRequest> launches_;
};

}  // namespace glider::test
