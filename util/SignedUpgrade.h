// What the signature of an upgrade program covers: the version it is announced as and the
// SHA-512 digest of its bytes, so that a program signed for one version passes for no other.
// Shared by the client, which checks, and the simulator's signing tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kProgramDigestBytes = 64;

// SHA-512 of the file, read in blocks. False when the file cannot be read or holds more
// than maxBytes.
bool DigestProgramFile(const char* path, uint64_t maxBytes, unsigned char (&digest)[kProgramDigestBytes]);

// The signed text: a tag, the version text (UTF-8), a line end and the digest.
std::string SignedUpgradeMessage(std::string_view version, const unsigned char (&digest)[kProgramDigestBytes]);
