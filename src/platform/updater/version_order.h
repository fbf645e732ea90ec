#pragma once

#include <compare>
#include <string_view>

#include "config/semantic_version.h"

// Semantic Versioning 2.0.0 precedence for the update checks.
namespace tallyvane::update {

// Build metadata never decides precedence.
std::strong_ordering compare_versions(const config::SemanticVersion& a, const config::SemanticVersion& b);

// True when `latest` has the higher precedence; both may carry a leading
// "v". A text that is not a version is never newer, and is logged.
bool is_newer_version(std::string_view latest, std::string_view current);

}  // namespace tallyvane::update
