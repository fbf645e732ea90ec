/*
 * Runs the release signing script with a freshly generated minisign key pair and reads its output
 * with the program's own readers. The manifest entry must parse with read_manifest and keep the
 * version, URL and notes. The .minisig beside the installer must verify against the public key. A
 * second case expects the script to fail when no -p key is given, because the fixture's secret key
 * then does not match the release key.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "commands/update/testing/files.h"
#include "platform/signature/minisign.h"
#include "platform/signature/testing/minisign_fixture.h"
#include "platform/updater/manifest.h"
#include "testing/temp_dir.h"

namespace tallyvane::update {
namespace {

using signature::fixture::MinisignKeys;
using signature::fixture::run_tool;

// The release script's signature and manifest entry are what the program accepts.
TEST(SignReleaseTest, SignsWhatTheDownloadVerifies) {
  MinisignKeys keys;
  test_support::TempDir dir;
  const std::string installer = (dir.path() / "setup-0.0.9.exe").string();
  std::ofstream(installer, std::ios::binary) << "installer bytes";
  const std::string output = (dir.path() / "entry.json").string();
  const std::string public_key = (dir.path() / "release.pub").string();
  std::ofstream(public_key) << keys.public_key_file();

  // The notes hold a newline and double quotes, so the script's JSON escaping is exercised. The -p
  // option points the script at the fixture's public key.
  run_tool({TALLYVANE_SOURCE_DIR "/scripts/sign-release", "-s", keys.secret_key_path().string(), "-p", public_key, "-v",
            "0.0.9", "-u", "https://u.example/dl/setup-0.0.9.exe", "-n", "Line one\n\"Two\"", installer},
           output);

  auto document = parse_json(read_text(output));
  ASSERT_TRUE(document.has_value()) << document.error();
  Manifest entry = read_manifest(*document);
  EXPECT_EQ(entry.version, "0.0.9");
  EXPECT_EQ(entry.body, "Line one\n\"Two\"");
  EXPECT_EQ(entry.url, "https://u.example/dl/setup-0.0.9.exe");
  // No date is passed to the script, yet the entry must carry one.
  ASSERT_TRUE(entry.date.has_value());

  auto key = signature::parse_public_key_base64(keys.public_key_setting());
  auto signed_by = signature::parse_signature(read_text(installer + ".minisig"));
  ASSERT_TRUE(key.has_value() && signed_by.has_value());
  std::string bytes = read_text(installer);
  // Verification runs over the installer's bytes as read back from disk, which are the bytes a
  // download would check.
  EXPECT_EQ(signature::verify(*key, *signed_by, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
            signature::Verdict::Valid);
}

TEST(SignReleaseTest, RefusesAKeyThatDoesNotMatchTheReleaseKey) {
  MinisignKeys keys;
  test_support::TempDir dir;
  const std::string installer = (dir.path() / "setup.exe").string();
  std::ofstream(installer, std::ios::binary) << "installer bytes";
  // Without -p the entry is checked against the project's own release key.
  EXPECT_THROW(run_tool({TALLYVANE_SOURCE_DIR "/scripts/sign-release", "-s", keys.secret_key_path().string(), "-v",
                         "0.0.9", "-u", "https://u.example/dl/setup.exe", installer}),
               std::runtime_error);
}

}  // namespace
}  // namespace tallyvane::update
