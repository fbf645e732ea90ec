#pragma once

#include <optional>
#include <string_view>

#include "state/database/records.h"

namespace tallyvane::database {

// A stored list of drawn numbers: one JSON array of integers from 0 to
// 4294967295, JSON white space allowed around and between the tokens.
// Absent text, or text that is anything else, gives an empty list as a whole.
NumberList parse_number_list(std::optional<std::string_view> text);

}  // namespace tallyvane::database
