#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/app/application.h"

namespace tallyvane::shell {

// Lets the page open links in the system's handler ("plugin:shell|open").
// Only http, https and mailto addresses are opened; nothing runs a program
// of the page's choosing.
class ShellFacility : public app::Facility {
 public:
  // Opens the address in `args` ({"path": "https://..."}); `done` is called
  // once, on the main thread, with null or the reason it was not opened.
  // Call on the main thread.
  void open(const nlohmann::json& args, std::function<void(app::Reply)> done);
};

// The address that `args` asks to open, normalised, or why it is refused.
std::expected<std::string, std::string> open_target(const nlohmann::json& args);

}  // namespace tallyvane::shell
