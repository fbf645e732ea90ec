#include "commands/update/installer_digest.h"

namespace tallyvane::update {

// The hash needs no randomness, so a failed sodium_init (no entropy source)
// does not concern it.
InstallerHash::InstallerHash() {
  static const int initialised = sodium_init();
  (void)initialised;
  crypto_hash_sha256_init(&state_);
}

void InstallerHash::add(std::span<const std::uint8_t> bytes) {
  crypto_hash_sha256_update(&state_, bytes.data(), bytes.size());
}

InstallerDigest InstallerHash::finish() {
  InstallerDigest digest{};
  crypto_hash_sha256_final(&state_, digest.data());
  return digest;
}

InstallerDigest installer_digest(std::span<const std::uint8_t> bytes) {
  InstallerHash hash;
  hash.add(bytes);
  return hash.finish();
}

}  // namespace tallyvane::update
