#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>

// What identifies an installer's content: the SHA-256 of its bytes.
namespace tallyvane::update {

using InstallerDigest = std::array<std::uint8_t, crypto_hash_sha256_BYTES>;

// Hashes bytes that arrive piece by piece, as they are read from a file.
class InstallerHash {
 public:
  InstallerHash();
  void add(std::span<const std::uint8_t> bytes);
  InstallerDigest finish();

 private:
  crypto_hash_sha256_state state_;
};

InstallerDigest installer_digest(std::span<const std::uint8_t> bytes);

}  // namespace tallyvane::update
