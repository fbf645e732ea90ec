/*
 * Reads minisign public-key and signature files into fixed-size byte arrays and checks signatures
 * with libsodium. Both parsers split the text into lines and decode the base64 lines. They check
 * each line's exact length and two-byte algorithm tag, then copy the fields out at fixed offsets.
 * verify first makes sure libsodium is set up, then compares key ids. Next it checks the signature
 * over a BLAKE2b hash of the bytes, and last the global signature over that signature and the
 * trusted comment. Parsers return a readable reason on failure; verify returns which check failed.
 */
#include "platform/signature/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace tallyvane::signature {

namespace {

// Only this prefix of the first line is checked; the rest of the untrusted comment is kept nowhere
// and covered by no signature.
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The trailing space is part of the prefix, so "trusted comment: x" stores just "x".
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::array<std::uint8_t, 2> kKeyAlgorithm{'E', 'd'};
constexpr std::array<std::uint8_t, 2> kPrehashedAlgorithm{'E', 'D'};
constexpr std::array<std::uint8_t, 2> kLegacyAlgorithm{'E', 'd'};

// call_once runs sodium_init on the first verify only, even when several threads verify at the
// same time.
void ensure_sodium() {
  static std::once_flag once;
  // sodium_init only fails when the system offers no randomness; verification
  // needs none, so its result does not matter here.
  std::call_once(once, [] {
    if (sodium_init() < 0) return;
  });
}

// Splits at line feeds and drops a carriage return before each; a final line
// feed does not open another line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text, std::string_view what) {
  // Every 4 base64 characters hold at most 3 bytes; for example, 12 characters get 12 / 4 * 3 + 3
  // = 12 bytes of room.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Empty text is refused before decoding. Requiring `end` to reach the last character refuses
  // input where decoding stopped early, such as a stray character after the encoded part.
  if (text.empty() ||
      sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::unexpected(std::string(what) + " is not valid base64");
  bytes.resize(length);
  return bytes;
}

// Copies exactly N bytes; each caller has checked the decoded length before calling, so the source
// always has N bytes left.
template <std::size_t N>
void copy_to(std::array<std::uint8_t, N>& target, const std::uint8_t* source) {
  std::memcpy(target.data(), source, N);
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view file_text) {
  std::vector<std::string_view> lines = split_lines(file_text);
  // Exactly two lines are required; a final line feed is allowed because split_lines opens no line
  // after it.
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
    return std::unexpected(std::string("the public key is not a comment line followed by a key line"));
  auto bytes = decode_base64(lines[1], "the key line");
  if (!bytes) return std::unexpected(bytes.error());
  PublicKey key;
  // The key line must decode to 2 + 8 + 32 = 42 bytes: the tag, the key id, then the key.
  if (bytes->size() != kKeyAlgorithm.size() + key.key_id.size() + key.key.size() ||
      !std::equal(kKeyAlgorithm.begin(), kKeyAlgorithm.end(), bytes->begin()))
    return std::unexpected(std::string("the key line does not hold an Ed25519 key"));
  copy_to(key.key_id, bytes->data() + 2);
  copy_to(key.key, bytes->data() + 2 + key.key_id.size());
  return key;
}

// Two layers: the setting decodes to a whole key file, which must then pass parse_public_key,
// comment line included.
std::expected<PublicKey, std::string> parse_public_key_base64(std::string_view encoded) {
  auto file = decode_base64(encoded, "the key setting");
  if (!file) return std::unexpected(file.error());
  return parse_public_key(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

std::expected<Signature, std::string> parse_signature(std::string_view file_text) {
  std::vector<std::string_view> lines = split_lines(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return std::unexpected(std::string(
        "the signature is not an untrusted comment, a signature line, a trusted comment and a global signature line"));
  auto signature_bytes = decode_base64(lines[1], "the signature line");
  if (!signature_bytes) return std::unexpected(signature_bytes.error());
  Signature signature;
  // The signature line must decode to 2 + 8 + 64 = 74 bytes: the tag, the key id, then the
  // signature.
  if (signature_bytes->size() != signature.algorithm.size() + signature.key_id.size() + signature.signature.size())
    return std::unexpected(std::string("the signature line has the wrong length"));
  copy_to(signature.algorithm, signature_bytes->data());
  // The legacy tag is tested first so that it gets its own message; any tag other than these two
  // is reported as unknown.
  if (signature.algorithm == kLegacyAlgorithm)
    return std::unexpected(std::string("legacy signatures over the raw file (algorithm Ed) are not accepted"));
  if (signature.algorithm != kPrehashedAlgorithm)
    return std::unexpected(std::string("the signature algorithm is unknown"));
  copy_to(signature.key_id, signature_bytes->data() + 2);
  copy_to(signature.signature, signature_bytes->data() + 2 + signature.key_id.size());

  // Kept as text because verify checks the global signature over the signature bytes followed by
  // this text.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  auto global = decode_base64(lines[3], "the global signature line");
  if (!global) return std::unexpected(global.error());
  if (global->size() != signature.global_signature.size())
    return std::unexpected(std::string("the global signature line has the wrong length"));
  copy_to(signature.global_signature, global->data());
  return signature;
}

// Bytes are read from last to first, each as two upper-case digits; the id {0x01, 0x02, 0, 0, 0,
// 0, 0, 0xAB} prints as "AB00000000000201".
std::string key_id_text(const KeyId& key_id) {
  // Minisign stores the id little-endian and prints it as a number.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
    text += kDigits[*byte >> 4];
    text += kDigits[*byte & 0x0f];
  }
  return text;
}

Verdict verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> bytes) {
  ensure_sodium();
  // The ids are compared first, so a signature by another key reports KeyIdMismatch before any
  // hashing.
  if (signature.key_id != key.key_id) return Verdict::KeyIdMismatch;

  // crypto_generichash with a 64-byte output and no key is unkeyed BLAKE2b-512; the signature was
  // made over this hash, not over the bytes.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0)
    return Verdict::BadSignature;

  // The global signature covers the 64 signature bytes followed directly by the comment text;
  // editing either one makes this check fail.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0)
    return Verdict::BadTrustedComment;
  return Verdict::Valid;
}

}  // namespace tallyvane::signature
