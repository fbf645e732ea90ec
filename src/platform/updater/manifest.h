#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The update manifest ("latest.json") as the update checks read it.
namespace tallyvane::update {

// The four top-level members that are read. A member that is missing or not
// a JSON string is absent; every other member and any nesting is ignored.
struct Manifest {
  std::optional<std::string> version;
  std::optional<std::string> body;
  std::optional<std::string> date;
  std::optional<std::string> url;
};

// Parses JSON text; the error is the reader's own message.
std::expected<nlohmann::json, std::string> parse_json(std::string_view text);

Manifest read_manifest(const nlohmann::json& document);

}  // namespace tallyvane::update
