// The version file and the upgrade range: any file reads without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Upgrade.h"
#include "platform/core/profile/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxVersionFileBytes) return 0;  // the client never reads a longer one
  glider::core::IniDocument doc{std::string(reinterpret_cast<const char*>(data), size)};
  std::wstring remote = doc.Get(L"version", L"currentversion").value_or(L"");
  std::wstring range = doc.Get(L"version", L"upgraderange").value_or(L"");
  std::wstring last = doc.Get(L"version", L"lastUpgradeVer").value_or(L"");
  VersionNumber(remote);
  IsVersionInRange(range);
  ShouldOfferUpgrade(remote, range, last);
  return 0;
}
