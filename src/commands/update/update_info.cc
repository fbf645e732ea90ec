/*
 * Builds the JSON answers of the two update checks and the date text that goes into them. Both
 * serializers start from one shared object, so available, version, body and date always come first
 * and in that order, and the manual answer then appends url. An absent optional is written as JSON
 * null, not left out.
 */
#include "commands/update/update_info.h"

#include <fmt/format.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace tallyvane::update {

namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  return *value;
}

std::string compact(const nlohmann::ordered_json& object) {
  // Indent -1 writes one line with no spaces. False keeps non-ASCII characters as raw UTF-8 rather
  // than escapes. Invalid UTF-8 is replaced rather than thrown on.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The keys that both answers begin with, in their order.
nlohmann::ordered_json release_object(bool available, const std::optional<std::string>& version,
                                      const std::optional<std::string>& body, const std::optional<std::string>& date) {
  nlohmann::ordered_json object;
  object["available"] = available;
  object["version"] = optional_text(version);
  object["body"] = optional_text(body);
  object["date"] = optional_text(date);
  return object;
}

}  // namespace

std::string serialize_manual_update_info(const ManualUpdateInfo& info) {
  nlohmann::ordered_json object = release_object(info.available, info.version, info.body, info.date);
  object["url"] = optional_text(info.url);
  return compact(object);
}

std::string serialize_update_info(const UpdateInfo& info) {
  return compact(release_object(info.available, info.version, info.body, info.date));
}

std::string release_date_text(const updater::ReleaseDate& date) {
  // Years 0 to 9999 get four digits. Other years get a sign and at least four digits, so 33 gives
  // 0033, -44 gives -0044 and 12345 gives +12345.
  std::string year = date.year >= 0 && date.year <= 9999
                         ? fmt::format("{:04}", date.year)
                         : fmt::format("{}{:04}", date.year < 0 ? '-' : '+', std::abs(std::int64_t(date.year)));
  // The nanoseconds are written as nine digits, then trailing zeros are dropped but one digit is
  // kept: 500000000 gives 5, 0 gives 0, and 1 keeps all nine.
  std::string fraction = fmt::format("{:09}", date.nanosecond);
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  std::int32_t offset = date.utc_offset_seconds;
  char sign = offset < 0 ? '-' : '+';
  offset = std::abs(offset);
  // The hour is not zero-padded. An offset of -19815 seconds splits into 5 hours, 330 % 60 = 30
  // minutes and 15 seconds, giving -05:30:15.
  return fmt::format("{}-{:02}-{:02} {}:{:02}:{:02}.{} {}{:02}:{:02}:{:02}", year, date.month, date.day, date.hour,
                     date.minute, date.second, fraction, sign, offset / 3600, offset / 60 % 60, offset % 60);
}

}  // namespace tallyvane::update
