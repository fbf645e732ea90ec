// The update manifest as the update checks read it: a member is taken exactly
// when it is a string at the top of a JSON object, and the members taken,
// written into a new manifest, read back unchanged.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/updater/manifest.h"

namespace {

using tallyvane::update::Manifest;

std::array<std::optional<std::string>, 4> members(const Manifest& manifest) {
  return {manifest.version, manifest.body, manifest.date, manifest.url};
}

constexpr std::array<const char*, 4> kKeys = {"version", "body", "date", "url"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = tallyvane::update::parse_json(text);
  if (!document) {
    FUZZ_CHECK(!document.error().empty());
    return 0;
  }
  auto read = members(tallyvane::update::read_manifest(*document));
  nlohmann::json written = nlohmann::json::object();
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    bool is_text = document->is_object() && document->contains(kKeys[i]) && (*document)[kKeys[i]].is_string();
    FUZZ_CHECK(read[i].has_value() == is_text);
    if (!read[i]) continue;
    FUZZ_CHECK(*read[i] == (*document)[kKeys[i]].get<std::string>());
    written[kKeys[i]] = *read[i];
  }
  auto again = tallyvane::update::parse_json(written.dump());
  FUZZ_CHECK(again && members(tallyvane::update::read_manifest(*again)) == read);
  return 0;
}
