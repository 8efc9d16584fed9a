/*
 * Answers the launch-mode questions by looking for switches on the process command line, and keeps
 * an activation flag in the settings. It also holds two desktop helpers: one minimizes or restores
 * all windows through the shell, and one starts the optional glow program.
 */
#include "app/LaunchModes.h"

#include <string>

#include "app/Settings.h"
#include "platform/objbase.h"
#include "platform/shellapi.h"
#include "platform/shlwapi.h"
#include "platform/winbase.h"
#include "util/Folders.h"

namespace {

// A case-sensitive substring search over the whole command line, so a switch also matches inside
// longer text.
bool CommandLineHas(const wchar_t* sw) {
  const wchar_t* line = GetCommandLineW();
  return line && std::wstring(line).find(sw) != std::wstring::npos;
}

}  // namespace

bool IsSetupSuccess() { return CommandLineHas(L"/setupsucc"); }
bool IsUninstallSuccess() { return CommandLineHas(L"/uninstallsucc"); }
bool IsShowDesktop() { return CommandLineHas(L"/ShowDeskTop"); }

bool IsActivated() { return ReadIniInt(L"Common", L"ActiveCount", 0) == 1; }
void SetActivated() { WriteIniString(L"Common", L"ActiveCount", L"1"); }

void ToggleDesktop() {
  // COM is initialized just around the shell object, and the shell's ToggleDesktop switches
  // between showing the desktop and restoring the windows.
  CoInitialize(nullptr);
  IShellDispatch4* shell = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_ALL, IID_IShellDispatch4,
                                 reinterpret_cast<void**>(&shell))) &&
      shell) {
    shell->ToggleDesktop();
    shell->Release();
  }
  CoUninitialize();
}

void StartDeskGlow() {
  std::wstring path = GetDataFolder() + L"deskGlow.exe";
  // The glow program is started only if its file exists; the launch result is not checked.
  if (PathFileExistsW(path.c_str()))
    ShellExecuteW(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
