/*
 * Compares the embedded tables with the built page on disk. Every file must round-trip through
 * brotli, the single JavaScript bundle loaded by index.html must carry the only global script
 * hash, and an AppContext must keep the assets it is given. Decompression and hashing are done
 * here with brotli and libsodium directly, so the generated data is checked against values
 * computed independently of the generator.
 */
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "config/app_context.h"

namespace tallyvane::config {
namespace {

namespace fs = std::filesystem;

std::string decompress(std::span<const std::uint8_t> brotli) {
  std::string out;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::size_t available_in = brotli.size();
  const std::uint8_t* next_in = brotli.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The result starts as NEEDS_MORE_OUTPUT so the loop runs at least once. Each round fills up to
  // 64 KiB and appends only the part that was written.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t buffer[65536];
    std::size_t available_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // Success with no input left means the stream ended exactly at the data's end. Truncated data
  // ends the loop with another result and fails here.
  EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
  EXPECT_EQ(available_in, 0u);
  return out;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string script_hash(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64) + "'";
}

TEST(EmbeddedAssets, EveryFileOfTheBuiltPageRoundTrips) {
  const EmbeddedAssets assets = embedded_assets();
  const fs::path dist = TALLYVANE_PAGE_DIST;
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist))
    if (entry.is_regular_file()) files.insert("/" + entry.path().lexically_relative(dist).generic_string());
  std::set<std::string> paths;
  for (const auto& [path, brotli] : assets.assets) {
    paths.insert(path);
    // Dropping the leading slash keeps dist / path below dist; an absolute right-hand side would
    // replace dist entirely.
    EXPECT_EQ(decompress(brotli), file_text(dist / path.substr(1))) << path;
  }
  EXPECT_EQ(paths, files);
  EXPECT_TRUE(paths.contains("/index.html"));
}

TEST(EmbeddedAssets, ScriptHashIsTheSha256OfTheServedBundle) {
  const EmbeddedAssets assets = embedded_assets();
  const std::string index = decompress(assets.assets.at("/index.html"));
  std::vector<std::string> bundles;
  for (const auto& [path, brotli] : assets.assets)
    if (path.ends_with(".js")) bundles.push_back(path);
  ASSERT_EQ(bundles.size(), 1u);
  EXPECT_NE(index.find("<script type=\"module\" crossorigin src=\"" + bundles[0] + "\">"), std::string::npos);

  ASSERT_EQ(assets.global_script_hashes.size(), 1u);
  // 53 characters are the 8 of "'sha256-", 44 base64 characters for the 32-byte digest, and the
  // closing quote.
  EXPECT_EQ(assets.global_script_hashes[0].size(), 53u);
  EXPECT_EQ(assets.global_script_hashes[0], script_hash(decompress(assets.assets.at(bundles[0]))));

  // index.html has an entry but no hashes of its own; the script it loads is covered by the global
  // list instead.
  const std::map<std::string, std::vector<std::string>, std::less<>> page_hashes = {{"/index.html", {}}};
  EXPECT_EQ(assets.page_script_hashes, page_hashes);
}

TEST(EmbeddedAssets, ContextOwnsTheAssetsItIsHanded) {
  // Each call to embedded_assets builds the same tables, so fresh calls serve as the reference for
  // what the context holds.
  const AppContext context = app_context_thread_main(embedded_assets());
  EXPECT_EQ(context.assets.assets.size(), embedded_assets().assets.size());
  EXPECT_EQ(context.assets.global_script_hashes, embedded_assets().global_script_hashes);
}

}  // namespace
}  // namespace tallyvane::config
