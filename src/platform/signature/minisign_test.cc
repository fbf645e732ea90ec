/*
 * Exercises the minisign reader against files written by the real minisign tool through the
 * fixture's key pairs. The tests parse keys and signatures, verify payloads, and check which
 * Verdict each kind of mismatch gives. They also feed broken or altered files to the parsers and
 * expect every one to be refused.
 */
#include "platform/signature/minisign.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/signature/testing/minisign_fixture.h"

namespace tallyvane::signature {
namespace {

using ::testing::HasSubstr;
using Keys = fixture::MinisignKeys;

// A view of the string's own bytes, not a copy, so the string must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(MinisignTest, ReadsTheConfiguredReleaseKey) {
  // The expected id ties this test to one configured key; changing the release key means changing
  // this id too.
  auto key = parse_public_key_base64(TALLYVANE_UPDATE_PUBKEY);
  ASSERT_TRUE(key.has_value()) << key.error();
  EXPECT_EQ(key_id_text(key->key_id), "3BA872E9E5CF1D88");
}

TEST(MinisignTest, AcceptsWhatTheToolSigns) {
  Keys keys;
  auto key = parse_public_key_base64(keys.public_key_setting());
  ASSERT_TRUE(key.has_value()) << key.error();
  // Compares key_id_text with the id that the tool writes in the comment line, which
  // comment_key_id pads to 16 digits.
  EXPECT_EQ(key_id_text(key->key_id), fixture::comment_key_id(keys.public_key_file()));

  // The empty payload checks that hashing and verifying zero bytes still give Valid.
  for (std::string_view payload : {std::string_view("installer bytes\n"), std::string_view()}) {
    auto signature = parse_signature(keys.sign(payload));
    ASSERT_TRUE(signature.has_value()) << signature.error();
    EXPECT_EQ(signature->trusted_comment, "release under test");
    EXPECT_EQ(verify(*key, *signature, as_bytes(payload)), Verdict::Valid);
  }
}

TEST(MinisignTest, RefusesWhatDoesNotMatch) {
  Keys keys;
  Keys other;
  PublicKey key = parse_public_key(keys.public_key_file()).value();
  const std::string payload = "installer bytes";
  Signature good = parse_signature(keys.sign(payload)).value();

  Signature foreign = parse_signature(other.sign(payload)).value();
  // Another key under the same id must still fail on the signature itself.
  Signature forged = foreign;
  forged.key_id = key.key_id;
  Signature retold = good;
  retold.trusted_comment = "release under test, edited";

  struct Case {
    const char* name;
    const Signature& signature;
    std::string bytes;
    Verdict expected;
  };
  // Each row reaches a different check: changed bytes fail the hash signature, another key fails
  // the id, the forged id passes the id but fails the signature, and the edited comment passes the
  // signature but fails the global one.
  const Case cases[] = {
      {"tampered installer", good, "installer bytes!", Verdict::BadSignature},
      {"truncated installer", good, "installer byte", Verdict::BadSignature},
      {"other key", foreign, payload, Verdict::KeyIdMismatch},
      {"other key under our id", forged, payload, Verdict::BadSignature},
      {"edited trusted comment", retold, payload, Verdict::BadTrustedComment},
  };
  for (const Case& c : cases) EXPECT_EQ(verify(key, c.signature, as_bytes(c.bytes)), c.expected) << c.name;
}

TEST(MinisignTest, RefusesTheLegacyAlgorithm) {
  Keys keys;
  auto signature = parse_signature(keys.sign("installer bytes", Keys::Format::Legacy));
  ASSERT_FALSE(signature.has_value());
  EXPECT_THAT(signature.error(), HasSubstr("legacy"));
}

TEST(MinisignTest, RefusesUnreadableFiles) {
  Keys keys;
  const std::string key_file = keys.public_key_file();
  // The key line together with its final line feed.
  const std::string key_line = key_file.substr(key_file.find('\n') + 1);
  const std::string signature = keys.sign("x");

  const std::string unreadable_keys[] = {
      "",
      key_line,  // no comment line
      "untrusted comment: k\nnot base64!\n",
      "untrusted comment: k\nRWQ=\n",  // too short
      "untrusted comment: k\n" + key_line.substr(0, 4) + key_line.substr(8),
      "untrusted comment: k\nRUQ" + key_line.substr(3),  // tag "ED" is no key tag
  };
  for (const std::string& text : unreadable_keys) EXPECT_FALSE(parse_public_key(text).has_value()) << text;
  // Plain text fails as base64. The next call decodes to a file with only a comment line, which
  // fails the line count.
  EXPECT_FALSE(parse_public_key_base64("untrusted comment").has_value());
  EXPECT_FALSE(parse_public_key_base64(fixture::base64("untrusted comment: k\n")).has_value());

  std::vector<std::string> lines;
  // After the last line feed, start equals the size and the loop ends, so a well-formed file gives
  // four lines.
  for (std::size_t start = 0; start < signature.size();) {
    std::size_t end = signature.find('\n', start);
    lines.push_back(signature.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u);
  // The broken files have, in order: no global line, a wrong trusted prefix, a shortened signature
  // line, a shortened global line, and a changed algorithm tag.
  const std::string unreadable_signatures[] = {
      "",
      "not a signature",
      lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n",  // no global signature
      lines[0] + "\n" + lines[1] + "\n" + "comment: x\n" + lines[3] + "\n",
      lines[0] + "\n" + lines[1].substr(4) + "\n" + lines[2] + "\n" + lines[3] + "\n",
      lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3].substr(4) + "\n",
      lines[0] + "\n" + "RUM" + lines[1].substr(3) + "\n" + lines[2] + "\n" + lines[3] + "\n",
  };
  for (const std::string& text : unreadable_signatures) EXPECT_FALSE(parse_signature(text).has_value()) << text;

  // Carriage returns before line feeds are accepted because split_lines drops them.
  std::string crlf = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n";
  EXPECT_TRUE(parse_signature(crlf).has_value());
}

TEST(MinisignTest, RefusesBytesOutsideTheBase64Alphabet) {
  Keys keys;
  const std::string key_file = keys.public_key_file();
  const std::string signature = keys.sign("installer bytes\n");
  // Bytes above 0x7F and an ASCII character outside the alphabet, placed inside the key line, near
  // the end of the setting, and inside the signature line.
  for (char outside : {'\x80', '\xBB', '\xFF', '*'}) {
    std::string key = key_file;
    key[key.find('\n') + 5] = outside;
    EXPECT_FALSE(parse_public_key(key).has_value()) << int(outside);
    std::string setting = fixture::base64(key_file);
    setting[setting.size() - 8] = outside;
    EXPECT_FALSE(parse_public_key_base64(setting).has_value()) << int(outside);
    std::string signature_file = signature;
    signature_file[signature_file.find('\n') + 5] = outside;
    EXPECT_FALSE(parse_signature(signature_file).has_value()) << int(outside);
  }
}

}  // namespace
}  // namespace tallyvane::signature
