// The version check against the platform's version file and the upgrade hand-off.
#pragma once

#include <cstdint>
#include <string>

// True when the client's own version is in the server's comma-separated range list.
bool IsVersionInRange(const std::wstring& range);
// A dotted version text as a number: the dots removed, the leading integer read.
int VersionNumber(const std::wstring& version);
// Whether the server's version is offered, given the version handed over last time.
bool ShouldOfferUpgrade(const std::wstring& remote, const std::wstring& range, const std::wstring& last);

// A version file is a few hundred bytes: a longer one is a failed check.
constexpr uint64_t kMaxVersionFileBytes = 64 * 1024;
// The largest upgrade program the client downloads or checks (set by the build).
extern const uint64_t kMaxUpgradeProgramBytes;

// The downloaded upgrade program may run only when its detached Ed25519 signature (base64,
// from the version file) verifies against the key built into the client, for the version
// the file announced and the program's digest.
bool VerifyUpgradeSignature(const std::wstring& programPath, const std::wstring& version,
                            const std::wstring& signatureBase64);
