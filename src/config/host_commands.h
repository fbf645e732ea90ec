#pragma once

#include <span>
#include <string_view>

namespace tallyvane::config {

// One group of host commands as its permission manifest offers it. Every
// command gets an allow- and a deny- permission; the default set lists the
// commands it allows plus the sets of other manifests it names.
struct ManifestEntry {
  std::string_view key;    // "core:window", "shell"
  std::string_view group;  // the group in "plugin:<group>|<command>"; empty when it has no commands
  std::span<const std::string_view> commands;
  std::span<const std::string_view> default_commands;
  std::span<const std::string_view> default_sets;  // qualified set names, "core:app:default"
};

// The thirteen manifests the window layer offers, in a fixed order.
std::span<const ManifestEntry> host_command_manifests();

// What window "main" is granted: qualified permission or set names.
std::span<const std::string_view> main_capability_grants();

inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace tallyvane::config
