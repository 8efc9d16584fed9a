/*
 * Decides whether the server's version is offered, and checks a downloaded upgrade program before
 * it may run. Versions are compared as integers made by removing dots, against ClientVersion and
 * the last version handed over. The server's range list can narrow the offer to particular client
 * versions. Verification decodes the built-in public key and the base64 signature, each to its
 * exact libsodium size. It then digests the program file up to the size limit, and verifies the
 * signature over a message that joins the announced version and that digest. Any decoding,
 * conversion or digest failure makes verification fail.
 */
#include "app/Upgrade.h"

#include <sodium.h>

#include <vector>

#include "app/Settings.h"
#include "util/SignedUpgrade.h"
#include "util/Text.h"

#ifndef GLIDER_UPGRADE_PUBLIC_KEY
#define GLIDER_UPGRADE_PUBLIC_KEY ""
#endif
#ifndef GLIDER_UPGRADE_MAX_BYTES
// 268435456 bytes is 256 MiB.
#define GLIDER_UPGRADE_MAX_BYTES 268435456
#endif

const uint64_t kMaxUpgradeProgramBytes = GLIDER_UPGRADE_MAX_BYTES;

// "1.2.3" becomes "123", which is read as 123.
int VersionNumber(const std::wstring& version) { return ParseInt(RemoveAll(version, L".")); }

// With range "100,105-110" and ClientVersion 107, the first piece does not equal 107, and the
// second splits into 105 and 110, which contain it, so the answer is true. A piece that does not
// split into exactly two bounds is skipped, and an empty range allows every version.
bool IsVersionInRange(const std::wstring& range) {
  if (range.empty()) return true;
  for (const std::wstring& piece : SplitString(L",", range)) {
    if (piece.find(L'-') == std::wstring::npos) {
      if (ParseInt(piece) == ClientVersion) return true;
      continue;
    }
    std::vector<std::wstring> bounds = SplitString(L"-", piece);
    if (bounds.size() != 2) continue;
    if (ParseInt(bounds[0]) <= ClientVersion && ParseInt(bounds[1]) >= ClientVersion) return true;
  }
  return false;
}

bool ShouldOfferUpgrade(const std::wstring& remote, const std::wstring& range, const std::wstring& last) {
  int remoteNumber = VersionNumber(remote);
  // A remote version that reads as 0 is never offered.
  if (remoteNumber == 0) return false;
  int lastNumber = VersionNumber(last);
  // The offer needs three things: the server's version is newer than this client, it is newer than
  // the last version handed over, and this client is in the range.
  return remoteNumber > ClientVersion && lastNumber < remoteNumber && IsVersionInRange(range);
}

bool VerifyUpgradeSignature(const std::wstring& programPath, const std::wstring& version,
                            const std::wstring& signatureBase64) {
  if (sodium_init() < 0) return false;
  std::string keyText = GLIDER_UPGRADE_PUBLIC_KEY;
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  size_t keyLen = 0;
  // The key must decode to exactly crypto_sign_PUBLICKEYBYTES; any other length fails
  // verification.
  if (sodium_base642bin(key, sizeof(key), keyText.c_str(), keyText.size(), nullptr, &keyLen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      keyLen != sizeof(key))
    return false;
  std::string sigText;
  if (!ToNarrow(signatureBase64.c_str(), sigText) || sigText.empty()) return false;
  unsigned char sig[crypto_sign_BYTES];
  size_t sigLen = 0;
  if (sodium_base642bin(sig, sizeof(sig), sigText.c_str(), sigText.size(), nullptr, &sigLen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      sigLen != sizeof(sig))
    return false;
  std::string path;
  std::string versionText;
  if (!ToNarrow(programPath.c_str(), path) || !ToNarrow(version.c_str(), versionText)) return false;
  unsigned char digest[kProgramDigestBytes];
  // The file is digested only up to the size limit. The signed message includes the announced
  // version, so a signature made for one version does not verify a program announced as another.
  if (!DigestProgramFile(path.c_str(), kMaxUpgradeProgramBytes, digest)) return false;
  std::string message = SignedUpgradeMessage(versionText, digest);
  return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     key) == 0;
}
