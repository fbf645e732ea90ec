#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

// Minisign public keys and signatures, checked with libsodium.
namespace tallyvane::signature {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  std::array<std::uint8_t, 2> algorithm{};
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without its "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// Reads the text of a minisign public-key file: a comment line, then the key line.
std::expected<PublicKey, std::string> parse_public_key(std::string_view file_text);

// Reads the standard base64 encoding of a whole public-key file, the form in
// which the update key is configured.
std::expected<PublicKey, std::string> parse_public_key_base64(std::string_view encoded);

// Reads the text of a ".minisig" file. Only the prehashed algorithm is
// accepted: a legacy signature over the raw bytes is refused here.
std::expected<Signature, std::string> parse_signature(std::string_view file_text);

// The key id as minisign prints it: 16 upper-case hex digits.
std::string key_id_text(const KeyId& key_id);

enum class Verdict { Valid, KeyIdMismatch, BadSignature, BadTrustedComment };

// Checks `signature` over the BLAKE2b-512 hash of `bytes` with `key`, and the
// global signature over the signature and its trusted comment.
Verdict verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> bytes);

}  // namespace tallyvane::signature
