// Address parameters and the splitting of addresses into their parts.
// Input: NAME \0 ADDRESS.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/HTTPDownloader.h"
#include "platform/core/text/utf.h"
#include "util/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::wstring name = glider::core::Utf8ToWide(input.substr(0, split));
  std::wstring address = glider::core::Utf8ToWide(split == std::string::npos ? "" : input.substr(split + 1));
  GetUrlParam(name, address);
  DownloadAddress parts;
  SplitDownloadAddress(address, parts);
  return 0;
}
