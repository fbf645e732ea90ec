/*
 * Serves embedded web assets, each stored Brotli-compressed. An asset is decompressed when served
 * and typed by its file extension, and HTML pages get the content security policy with their
 * script hashes added. PreparedAssets computes the answer for every embedded path on a background
 * task at construction, and the first find waits for it. Failures become plain-text responses: 404
 * for an unknown path and 500 for a stream that does not decode.
 */
#include "platform/webview/asset_protocol.h"

#include <brotli/decode.h>
#include <fmt/format.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/webview/content_security_policy.h"

namespace tallyvane::webview {

namespace {

// Lets unique_ptr free the decoder state with the library's destroy call on every return path.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

struct ContentType {
  std::string_view extension;
  std::string_view mime;
};

// Extensions match without regard to case, and the first matching entry wins. Any other extension
// gets kFallbackContentType.
constexpr ContentType kContentTypes[] = {
    {"html", "text/html"},  {"htm", "text/html"},         {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"css", "text/css"},    {"json", "application/json"}, {"map", "application/json"},  {"svg", "image/svg+xml"},
    {"png", "image/png"},   {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"}, {"ico", "image/x-icon"},      {"woff", "font/woff"},        {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},    {"otf", "font/otf"},          {"wasm", "application/wasm"}, {"txt", "text/plain"},
};
constexpr std::string_view kFallbackContentType = "application/octet-stream";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only; every other byte compares as it is.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Error responses never carry a content security policy.
AssetResponse error_response(int status, std::string text) {
  return {.status = status, .content_type = "text/plain", .body = std::move(text), .content_security_policy = {}};
}

}  // namespace

std::expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::unexpected(std::string("brotli: out of memory"));
  std::string out;
  // Output is gathered in 64 KiB rounds, so the decompressed size need not be known beforehand.
  std::array<std::uint8_t, 64 * 1024> chunk;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  for (;;) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    // The decoder advances next_in and available_in, and lowers available_out by the bytes it
    // wrote into the chunk this round.
    auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is looked at, so the output of the final SUCCESS round is kept.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Input left over after the stream ends is refused rather than ignored.
        if (available_in != 0) return std::unexpected(std::string("brotli: data after the end of the stream"));
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The chunk filled up, so another round drains more output from the same input position.
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input is given at once, so a request for more input means the stream is cut short.
        return std::unexpected(std::string("brotli: truncated stream"));
      case BROTLI_DECODER_RESULT_ERROR:
        return std::unexpected(
            fmt::format("brotli: {}", BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    }
  }
}

// Only the last path segment is searched for a dot, so "a.b/file" has no extension. "file." has an
// empty one and gets the fallback.
std::string_view content_type_for(std::string_view path) {
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return kFallbackContentType;
  auto extension = name.substr(dot + 1);
  for (const auto& type : kContentTypes) {
    if (equals_ignoring_case(type.extension, extension)) return type.mime;
  }
  return kFallbackContentType;
}

AssetResponse serve_asset(const config::EmbeddedAssets& assets, std::string_view policy, std::string_view path) {
  // The lookup is exact, so the path must match an embedded key as given.
  auto found = assets.assets.find(path);
  if (found == assets.assets.end()) return error_response(404, fmt::format("{} not found", path));
  auto body = brotli_decompress(found->second);
  if (!body) return error_response(500, fmt::format("{}: {}", path, body.error()));

  AssetResponse response{.status = 200,
                         .content_type = std::string(content_type_for(path)),
                         .body = std::move(*body),
                         .content_security_policy = {}};
  // Only text/html with a non-empty policy gets a policy; all other responses keep it empty.
  if (response.content_type == "text/html" && !policy.empty()) {
    // Copied so the shared global hashes stay unchanged; the page's own hashes follow them.
    std::vector<std::string> hashes = assets.global_script_hashes;
    if (auto page = assets.page_script_hashes.find(path); page != assets.page_script_hashes.end())
      hashes.insert(hashes.end(), page->second.begin(), page->second.end());
    response.content_security_policy = add_script_sources(policy, hashes);
  }
  return response;
}

PreparedAssets::PreparedAssets(const config::EmbeddedAssets& assets, std::string policy)
    : assets_(assets), policy_(std::move(policy)) {
  // Serves every embedded path once on a separate thread. The task reads assets_ and policy_, both
  // set in the initializer list before it starts.
  preparing_ = std::async(std::launch::async, [this] {
    Answers answers;
    for (const auto& [path, stream] : assets_.assets) answers.emplace(path, serve_asset(assets_, policy_, path));
    return answers;
  });
}

const AssetResponse& PreparedAssets::find(std::string_view path) {
  // The first call blocks until the background answers are ready. A future can be read only once,
  // so its result moves into answers_ and later calls use that.
  if (!answers_) answers_.emplace(preparing_.get());
  if (auto found = answers_->find(path); found != answers_->end()) return found->second;
  // A path that is not embedded is served again on each call and gives the 404 response. It is
  // kept in missing_ so a reference can be returned, and that reference holds only until the next
  // such call.
  missing_ = serve_asset(assets_, policy_, path);
  return missing_;
}

}  // namespace tallyvane::webview
