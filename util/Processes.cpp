/*
 * Opens addresses through the shell in two fallback orders and tests whether the process token is
 * elevated.
 */
#include "util/Processes.h"

#include "platform/handleapi.h"
#include "platform/securitybaseapi.h"
#include "platform/shellapi.h"
#include "platform/winuser.h"

void OpenInBrowser(const std::wstring& address) {
  auto first = reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, L"open", L"iexplore", address.c_str(), nullptr, SW_SHOW));
  // ShellExecuteW returns a value above 32 only on success, so any lower value triggers the second
  // attempt. Its result is ignored.
  if (first <= 32) ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void OpenAddressThenIexplore(const std::wstring& address, int show) {
  auto first =
      reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, show));
  // Same test as OpenInBrowser, with the two attempts in the opposite order.
  if (first <= 32) ShellExecuteW(nullptr, L"open", L"iexplore", address.c_str(), nullptr, show);
}

bool IsProcessElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // Any failure to open or query the token counts as not elevated.
  bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
                  elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}
