/*
 * Turns update manifest text into a Manifest. parse_json turns parse exceptions into an error
 * string, and read_manifest picks out four optional string fields from the parsed document.
 */
#include "platform/updater/manifest.h"

namespace tallyvane::update {

namespace {

// Gives nullopt for a document that is not an object, a missing key, or a value that is not a
// string; "version": 8 gives nullopt, not "8".
std::optional<std::string> string_member(const nlohmann::json& document, const char* key) {
  if (!document.is_object()) return std::nullopt;
  auto member = document.find(key);
  if (member == document.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

}  // namespace

std::expected<nlohmann::json, std::string> parse_json(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

// Never fails: each missing field is an empty optional, and the caller decides which fields are
// required.
Manifest read_manifest(const nlohmann::json& document) {
  return {.version = string_member(document, "version"),
          .body = string_member(document, "body"),
          .date = string_member(document, "date"),
          .url = string_member(document, "url")};
}

}  // namespace tallyvane::update
