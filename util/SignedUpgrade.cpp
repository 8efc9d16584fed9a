/*
 * Hashes an upgrade program with SHA-512 and builds the text its signature covers from a tag, the
 * version and that digest.
 */
#include "util/SignedUpgrade.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>

bool DigestProgramFile(const char* path, uint64_t maxBytes, unsigned char (&digest)[kProgramDigestBytes]) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  unsigned char block[65536];
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    // An interrupted read is retried rather than treated as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    total += static_cast<uint64_t>(n);
    // The size limit is checked before the block is hashed, so an oversize file stops as soon as
    // its total passes maxBytes.
    if (total > maxBytes) {
      ok = false;
      break;
    }
    crypto_hash_sha512_update(&state, block, static_cast<unsigned long long>(n));
  }
  close(fd);
  // The digest is always written, even after a failure, but callers must go by the return value.
  crypto_hash_sha512_final(&state, digest);
  return ok;
}

std::string SignedUpgradeMessage(std::string_view version, const unsigned char (&digest)[kProgramDigestBytes]) {
  std::string message = "Glider upgrade program\n";
  message += version;
  message += '\n';
  // The 64 raw digest bytes are appended as they are, not as hex text.
  message.append(reinterpret_cast<const char*>(digest), kProgramDigestBytes);
  return message;
}
