#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tallyvane::webview {

// Adds `sources` (script hashes and the like) to the script-src directive of
// `policy`, keeping the directives' order and skipping sources already listed.
// A policy without script-src gets one, seeded from default-src so that the
// added sources do not narrow what default-src allowed.
std::string add_script_sources(std::string_view policy, std::span<const std::string> sources);

}  // namespace tallyvane::webview
