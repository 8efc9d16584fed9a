/*
 * Gives each test a temporary home and runs the client in-process. TempHome adds to ScratchHome:
 * it points the XDG data and cache folders into the scratch root and overrides the command line
 * and program path. Its destructor clears both overrides. The data and settings paths it reports
 * differ between the library build and the program build. RunClient makes the calling thread the
 * user-interface thread, starts the script on a second thread and runs the client's entry point on
 * this one.
 */
#include "tests/support/client_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/GlobalModule.h"
#include "lib/BuildSwitches.h"
#include "platform/core/env/command_line.h"
#include "platform/core/env/paths.h"
#include "platform/core/resource_module.h"
#include "platform/core/window/message_queue.h"
#include "platform/headless/headless_driver.h"
#include "util/Folders.h"

namespace glider::test {

TempHome::TempHome(const std::wstring& args) {
  // ScratchHome unset XDG_DATA_HOME, and this sets it again; each SetEnv saves the value it
  // replaces and the base restores them in reverse, so the variable still ends as it was before
  // the test.
  SetEnv("XDG_DATA_HOME", (Root() / ".local/share").string());
  SetEnv("XDG_CACHE_HOME", (Root() / ".cache").string());
  SetArgs(args);
  std::filesystem::create_directories(ProgramPath().parent_path());
  glider::core::SetProgramPathOverride(ProgramPath().string());
}

// Runs before ScratchHome's destructor, which then restores the environment and removes the
// folder.
TempHome::~TempHome() {
  glider::core::SetCommandLineOverride(std::nullopt);
  glider::core::SetProgramPathOverride(std::nullopt);
}

std::filesystem::path TempHome::ProgramPath() const { return Root() / "host" / "glider-host"; }

std::filesystem::path TempHome::DataFolder() const {
  if constexpr (glider::build::kLibraryBuild) return Root() / ".config" / "velk";
  return Root() / ".config" / std::filesystem::path(u8"Vemo游戏") / "velk";
}

void TempHome::SetArgs(const std::wstring& args) {
  std::wstring line = L"/opt/glider/glider";
  // With args L"-x" the line is "/opt/glider/glider -x"; empty args give the path alone, with no
  // trailing space.
  if (!args.empty()) line += L" " + args;
  glider::core::SetCommandLineOverride(line);
}

std::filesystem::path TempHome::SettingsFile() const {
  if constexpr (glider::build::kLibraryBuild) return ProgramPath().parent_path() / "config.ini";
  return DataFolder() / "Glider.ini";
}

std::string TempHome::ReadSettings() const { return ReadText(SettingsFile()); }

std::filesystem::path TempHome::PutOnPath(const std::string& program) {
  const std::filesystem::path bin = Root() / "bin";
  std::filesystem::create_directories(bin);
  WriteText(bin / program, "#!/bin/sh\n");
  std::filesystem::permissions(bin / program, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  // The rfind at 0 is a prefix test, so bin is put in front only when it is not already first and
  // repeated calls do not keep growing PATH.
  if (!path || std::string(path).rfind(bin.string() + ":", 0) != 0)
    SetEnv("PATH", bin.string() + ":" + (path ? path : ""));
  return bin / program;
}

std::unique_ptr<CGlobalModule> MakeModule() { return std::make_unique<CGlobalModule>(); }

int RunClient(CGlobalModule& module, const std::function<void()>& script, int timeoutMs) {
  // This thread is the client's user-interface thread.
  auto ui = glider::core::CurrentQueue();
  // Only the first call sets the UI queue; later calls keep the one already set.
  if (!glider::core::UiQueue()) glider::core::SetUiQueue(ui);
  std::atomic<bool> finished{false};
  std::thread scripter([&] {
    script();
    // A script that failed half-way must not leave the client running.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!finished.load()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        // Posts WM_QUIT with wParam 99 to the UI queue when the script has returned but the client
        // is still running timeoutMs later.
        glider::core::Post(*ui, MSG{nullptr, WM_QUIT, 99, 0, 0, {}});
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // poll interval
    }
  });
  auto instance =
      reinterpret_cast<HINSTANCE>(const_cast<glider::core::ResourceModule*>(&glider_resource_module()));
  int code = ::RunClient(instance);
  // Ends the scripter's polling loop; without it join would wait for the watchdog deadline.
  finished = true;
  scripter.join();
  (void)module;
  return code;
}

void OnUi(const std::function<void()>& fn) { glider::headless::RunOnUi(fn); }

}  // namespace glider::test
