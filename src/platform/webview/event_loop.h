#pragma once

#include <memory>

#include "platform/app/application.h"

namespace tallyvane::webview {

// Runs the window event loop on the calling thread: creates the configured
// windows, runs the setup hook, serves the page and its calls until the
// window is closed, then ends the process.
[[noreturn]] void run_event_loop(std::unique_ptr<app::Application> application);

}  // namespace tallyvane::webview
