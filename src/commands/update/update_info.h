#pragma once

#include <optional>
#include <string>

#include "platform/updater/release_date.h"

// The answers of the two update checks and their JSON writers. Every key is
// written, in field order; an absent value is null.
namespace tallyvane::update {

// When `available` is false every other field is absent.
struct ManualUpdateInfo {
  bool available = false;
  std::optional<std::string> version;
  std::optional<std::string> body;
  std::optional<std::string> date;
  std::optional<std::string> url;
};

struct UpdateInfo {
  bool available = false;
  std::optional<std::string> version;
  std::optional<std::string> body;
  std::optional<std::string> date;  // as release_date_text writes it
};

std::string serialize_manual_update_info(const ManualUpdateInfo& info);
std::string serialize_update_info(const UpdateInfo& info);

// "2024-03-05 18:30:00.0 +08:00:00": date, time with the second's fraction,
// and the offset down to seconds.
std::string release_date_text(const updater::ReleaseDate& date);

}  // namespace tallyvane::update
