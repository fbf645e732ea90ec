#pragma once

#include <string_view>

// Message texts that more than one update command answers with.
namespace tallyvane::update {

inline constexpr std::string_view kBuildClientFailedMessage = "Failed to build client: {}";
// With the status code and its reason phrase ("HTTP 404 Not Found").
inline constexpr std::string_view kHttpStatusMessage = "HTTP {}";

}  // namespace tallyvane::update
