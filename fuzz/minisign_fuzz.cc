// Minisign key and signature files. Whatever is accepted is in the one
// canonical form that minisign writes: writing the parsed values back out
// gives lines that are in the input and that read as the same values. The
// base64 form of a key file reads exactly as the file itself.
#include <sodium.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/signature/minisign.h"

namespace {

using namespace tallyvane::signature;

template <typename... Parts>
std::string base64(const Parts&... parts) {
  std::vector<std::uint8_t> bytes;
  (bytes.insert(bytes.end(), std::begin(parts), std::end(parts)), ...);
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

constexpr std::uint8_t kKeyAlgorithm[] = {'E', 'd'};

bool same_key(const PublicKey& a, const PublicKey& b) { return a.key_id == b.key_id && a.key == b.key; }

void check_key(std::string_view text) {
  auto key = parse_public_key(text);
  auto from_setting = parse_public_key_base64(base64(text));
  FUZZ_CHECK(key.has_value() == from_setting.has_value());
  if (!key) return;
  FUZZ_CHECK(same_key(*key, *from_setting));
  std::string line = base64(kKeyAlgorithm, key->key_id, key->key);
  FUZZ_CHECK(text.find(line) != std::string_view::npos);
  auto again = parse_public_key("untrusted comment: minisign public key\r\n" + line + "\r\n");
  FUZZ_CHECK(again && same_key(*again, *key));
}

void check_signature(std::string_view text) {
  auto signature = parse_signature(text);
  if (!signature) return;
  FUZZ_CHECK(signature->algorithm == (std::array<std::uint8_t, 2>{'E', 'D'}));
  std::string line = base64(signature->algorithm, signature->key_id, signature->signature);
  std::string global = base64(signature->global_signature);
  std::string comment = "trusted comment: " + signature->trusted_comment;
  FUZZ_CHECK(text.find(line) != std::string_view::npos);
  FUZZ_CHECK(text.find(global) != std::string_view::npos);
  FUZZ_CHECK(text.find(comment) != std::string_view::npos);
  FUZZ_CHECK(signature->trusted_comment.find('\n') == std::string::npos);
  auto again = parse_signature("untrusted comment: signature\r\n" + line + "\r\n" + comment + "\r\n" + global + "\r\n");
  FUZZ_CHECK(again && again->key_id == signature->key_id && again->signature == signature->signature &&
             again->trusted_comment == signature->trusted_comment &&
             again->global_signature == signature->global_signature);

  // The key id is compared before any signature check.
  PublicKey other;
  other.key_id = signature->key_id;
  other.key_id[0] ^= 1;
  const std::uint8_t bytes[] = {1, 2, 3};
  FUZZ_CHECK(verify(other, *signature, bytes) == Verdict::KeyIdMismatch);
  other.key_id = signature->key_id;
  FUZZ_CHECK(verify(other, *signature, bytes) != Verdict::KeyIdMismatch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_key(text);
  check_signature(text);
  return 0;
}
