// The machine identity rules: disk serial texts, GUID texts and the identifier's digest.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/text/utf.h"
#include "stats/MachineIdentity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input shorter than 512 bytes leaves the rest of the identify block zero; longer input is cut
  // to 512 bytes.
  BYTE identify[512] = {};
  std::memcpy(identify, data, size < sizeof identify ? size : sizeof identify);
  wchar_t out[kDiskSerialChars];
  AtaSerialText(identify, out);
  std::string text(reinterpret_cast<const char*>(data), size);
  HexPairText(text, out);
  GuidTextWithoutDashes(glider::core::Utf8ToWide(text));
  // The digest callback XOR-folds the bytes into 16, so MachineIdOf runs without MD5.
  MachineIdOf(text, [](const void* bytes, size_t length, BYTE digest[16]) {
    std::memset(digest, 0, 16);
    for (size_t i = 0; i < length; ++i) digest[i % 16] ^= static_cast<const BYTE*>(bytes)[i];
  });
  return 0;
}
