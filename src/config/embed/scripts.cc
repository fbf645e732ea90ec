#include "config/embed/scripts.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "config/embed/source_text.h"
#include "config/host_commands.h"

namespace tallyvane::config::embed {

std::string core_commands_object() {
  std::vector<std::string> groups;
  for (const ManifestEntry& manifest : host_command_manifests()) {
    if (!manifest.key.starts_with("core:")) continue;
    std::vector<std::string> names;
    for (std::string_view command : manifest.commands) names.push_back(fmt::format("\"{}\"", command));
    groups.push_back(fmt::format("\"{}\": [{}]", manifest.group, fmt::join(names, ", ")));
  }
  return fmt::format("{{{}}}", fmt::join(groups, ", "));
}

std::expected<std::string, std::string> scripts_source(std::span<char* const> files) {
  std::string out = "// Generated from the injected scripts; do not edit.\n";
  const std::string core_commands = core_commands_object();
  for (const char* file : files) {
    auto bytes = read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    std::string text(bytes->begin(), bytes->end());
    if (!std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return std::unexpected(fmt::format("{}: not ASCII", file));
    if (auto marker = text.find(kCoreCommandsMarker); marker != std::string::npos)
      text.replace(marker, kCoreCommandsMarker.size(), core_commands);
    auto literal = raw_string_literal(text);
    if (!literal) return std::unexpected(fmt::format("{}: {}", file, literal.error()));
    out += *literal + ",\n";
  }
  return out;
}

}  // namespace tallyvane::config::embed
