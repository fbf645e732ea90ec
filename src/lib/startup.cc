/*
 * Starts the desktop program. run configures an application builder with the setup hook, the shell
 * and updater facilities and the command dispatcher. It then builds the generated application
 * context on a separate thread with an 8 MiB stack, builds the application around that context and
 * hands it to the webview event loop. The ContextJob lives on the starting thread's stack, and the
 * join makes the worker's write of the context visible before it is read. Every start-up failure
 * goes through fail, which prints its message and exits with code 101.
 */
#include "lib/startup.h"

#include <fmt/core.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "config/app_context.h"
#include "lib/dispatch.h"
#include "lib/standard_descriptors.h"
#include "platform/app/application.h"
#include "platform/log/log.h"
#include "platform/shell/shell_facility.h"
#include "platform/updater/updater_facility.h"
#include "platform/webview/event_loop.h"
#include "state/database/db_state.h"

namespace tallyvane::lib {

namespace {

constexpr int kStartupFailureExitCode = 101;
constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
// Thread names are limited to 15 bytes on Linux.
constexpr const char* kContextThreadName = "gen-app-context";

// Ends through std::exit, so the destructors of objects on the caller's stack do not run.
[[noreturn]] void fail(std::string_view message) {
  logging::print("{}\n", message);
  std::exit(kStartupFailureExitCode);
}

struct ContextJob {
  config::EmbeddedAssets assets;
  std::optional<config::AppContext> context;
};

void* context_thread(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  pthread_setname_np(pthread_self(), kContextThreadName);
  // Caught here so that the failure stays on this thread: it leaves job->context empty, and the
  // joining thread reports that through fail.
  try {
    job->context.emplace(config::app_context_thread_main(std::move(job->assets)));
  } catch (const std::exception& error) {
    logging::print("thread '{}' failed: {}\n", kContextThreadName, error.what());
  }
  return nullptr;
}

// Builds the context on its own thread with a large stack and waits for it.
config::AppContext build_context_on_startup_thread() {
  ContextJob job{.assets = config::embedded_assets(), .context = std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, context_thread, &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error number instead of setting errno, hence strerror(created) and
  // the number itself in the message.
  if (created != 0)
    fail(fmt::format("unable to create thread with 8MiB stack: {} (os error {})", std::strerror(created), created));
  pthread_join(thread, nullptr);
  if (!job.context) fail("the generated application context failed during its creation");
  return std::move(*job.context);
}

}  // namespace

std::expected<void, std::string> setup_app(app::AppHandle app) {
  app.manage(std::make_shared<database::DbState>());
  return {};
}

void run() {
  app::Builder builder;
  builder.setup(setup_app);
  builder.plugin(std::make_shared<shell::ShellFacility>());
  builder.plugin(std::make_shared<updater::UpdaterFacility>());
  builder.invoke_handler(dispatch_command);
  // Built after the builder is configured and before build, which takes the context by value.
  config::AppContext context = build_context_on_startup_thread();
  auto application = builder.build(std::move(context));
  if (!application) fail(fmt::format("error while running tallyvane application: {}", application.error()));
  webview::run_event_loop(std::move(*application));
}

void desktop_main() {
  open_missing_standard_descriptors();
  run();
}

}  // namespace tallyvane::lib
