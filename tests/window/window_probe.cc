// A test program: the real web-view layer and application context, with a
// small page of its own that exercises the command channel and reports what
// it saw through the program command "probe_report" (printed to stdout).
// Its first load leaves a call unanswered and reloads; the second has that
// call answered to the page that is gone, then runs the probe.
// The page closes its window once "probe_await_shot" answers, which happens
// when a line or the end of standard input arrives: the test closes the
// program's input once it has its screenshot.
// With --failing-setup its setup hook fails instead.

#include <brotli/encode.h>
#include <fmt/core.h>
#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "config/app_context.h"
#include "platform/app/application.h"
#include "platform/shell/shell_facility.h"
#include "platform/webview/event_loop.h"

namespace {

using namespace tallyvane;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The compressed files live as long as the process, like the program image.
std::span<const std::uint8_t> compressed(const std::string& text) {
  auto* out = new std::vector<std::uint8_t>(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out->size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out->data());
  out->resize(size);
  return *out;
}

std::string script_hash(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return fmt::format("'sha256-{}'", base64);
}

config::EmbeddedAssets probe_page() {
  config::EmbeddedAssets assets;
  for (const char* name : {"index.html", "probe.js", "frame.html", "frame.js"})
    assets.assets.emplace(fmt::format("/{}", name), compressed(read_file(fmt::format("{}/{}", PROBE_PAGE_DIR, name))));
  assets.global_script_hashes.push_back(script_hash(read_file(fmt::format("{}/probe.js", PROBE_PAGE_DIR))));
  assets.page_script_hashes["/index.html"] = {};
  return assets;
}

// A call that the page's first load leaves unanswered when it reloads; the
// second load has it answered, to the page that is gone.
std::mutex held_mutex;
std::optional<app::ReplyChannel> held;

bool probe_commands(app::Call& call) {
  if (call.name == "probe_hold") {
    std::lock_guard lock(held_mutex);
    held = std::move(call.reply);
    return true;
  }
  if (call.name == "probe_held") {
    std::lock_guard lock(held_mutex);
    call.reply.send(held ? std::string("true") : std::string("false"));
    return true;
  }
  if (call.name == "probe_release") {
    // The late answer goes first, from another thread, as a command's would;
    // this call answers once it has gone.
    std::thread([call = std::move(call)]() mutable {
      std::optional<app::ReplyChannel> late;
      {
        std::lock_guard lock(held_mutex);
        late.swap(held);
      }
      if (late) late->send(std::string("\"late\""));
      call.reply.send(late ? std::string("true") : std::string("false"));
    }).detach();
    return true;
  }
  if (call.name == "probe_echo") {
    // Answered from another thread, as the program's commands are.
    std::thread([call = std::move(call)]() mutable { call.reply.send(call.args.dump()); }).detach();
    return true;
  }
  if (call.name == "probe_report") {
    fmt::print("PROBE {}\n", call.args.dump());
    std::fflush(stdout);
    call.reply.send(std::string("null"));
    return true;
  }
  if (call.name == "probe_await_shot") {
    std::thread([call = std::move(call)]() mutable {
      char line[64];
      (void)std::fgets(line, sizeof line, stdin);
      call.reply.send(std::string("null"));
    }).detach();
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  app::Builder builder;
  if (argc > 1 && std::string_view(argv[1]) == "--failing-setup") {
    builder.setup([](app::AppHandle) -> std::expected<void, std::string> {
      return std::unexpected(std::string("the probe's setup hook failed"));
    });
  }
  builder.plugin(std::make_shared<shell::ShellFacility>());
  builder.invoke_handler(probe_commands);
  auto application = builder.build(config::build_app_context(probe_page()));
  if (!application) return 1;
  webview::run_event_loop(std::move(*application));
}
