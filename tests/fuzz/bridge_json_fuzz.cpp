// The page bridge's JSON: any text parses or is refused without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/SuperCall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxSuperCallText) return 0;  // never parsed, as in the client
  ThirdLoginResult result;
  ParseThirdLoginResult(std::string(reinterpret_cast<const char*>(data), size), result);
  return 0;
}
