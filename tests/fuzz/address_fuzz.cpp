// Address parameters and the splitting of addresses into their parts.
// Input: NAME \0 ADDRESS.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/text/utf.h"
#include "platform/wininet.h"
#include "util/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::wstring name = glider::core::Utf8ToWide(input.substr(0, split));
  std::wstring address = glider::core::Utf8ToWide(split == std::string::npos ? "" : input.substr(split + 1));
  GetUrlParam(name, address);
  wchar_t host[1024], user[256], password[256], path[1024];
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 1024;
  parts.lpszUserName = user;
  parts.dwUserNameLength = 256;
  parts.lpszPassword = password;
  parts.dwPasswordLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 1024;
  InternetCrackUrlW(address.c_str(), 0, 0, &parts);
  return 0;
}
