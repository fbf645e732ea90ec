#pragma once

// Test support: request limits for update checks against servers that answer.

#include <chrono>

#include "platform/updater/constants.h"

namespace tallyvane::update {

// Far above the program's own limits: a case that is not about them must not
// fail because the machine is slow.
inline constexpr CheckLimits kGenerousLimits{.connect = std::chrono::seconds(60), .total = std::chrono::seconds(120)};

}  // namespace tallyvane::update
