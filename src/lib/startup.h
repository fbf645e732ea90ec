#pragma once

#include <expected>
#include <string>

#include "platform/app/app_handle.h"

namespace tallyvane::lib {

// The setup hook: registers the empty database state. Always succeeds.
std::expected<void, std::string> setup_app(app::AppHandle app);

// Builds the application and runs the window's event loop until the window
// is closed; the process ends there. Start-up failures exit with code 101.
[[noreturn]] void run();

// The program's entry.
[[noreturn]] void desktop_main();

}  // namespace tallyvane::lib
